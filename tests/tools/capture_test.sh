#!/usr/bin/env bash
# dunes capture as a user runs it: deterministic, in step with the schedule
# and the song tool, ending where the show ends, clear about what it cannot do.
set -u
dunes=$1
rate=${DUNES_OUTPUT_RATE:?the output rate comes from ctest (DUNES_OUTPUT_RATE)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Two captures of the same span are identical, frames and soundtrack.
"$dunes" capture -o "$work/a/" --fps 10 --from 14 --to 14.5 >/dev/null 2>&1 || fail "capture a"
"$dunes" capture -o "$work/b/" --fps 10 --from 14 --to 14.5 >/dev/null 2>&1 || fail "capture b"
[ "$(ls "$work/a" | wc -l)" = 6 ] || fail "expected 5 frames and a soundtrack, got: $(ls "$work/a")"
for f in "$work"/a/*; do
  cmp -s "$f" "$work/b/$(basename "$f")" || fail "$(basename "$f") differs between two captures"
done

# Order 2 starts at 13.9 s: the frame at 14.2 s is scene 2's, and it is the
# very frame dunes frame draws for that moment at the same rate.
said=$("$dunes" frame --time 14.2 --fps 10 -o "$work/frame.png" 2>&1) || fail "dunes frame"
case "$said" in "dunes frame: scene 2 at order 2"*) ;; *) fail "unexpected scene at 14.2 s: $said" ;; esac
cmp -s "$work/frame.png" "$work/a/frame_000002.png" || fail "capture and dunes frame disagree at 14.2 s"

# The soundtrack is the song tool's output over the same span, sample for sample.
"$dunes" song -o "$work/song.wav" --seconds 15 >/dev/null || fail "dunes song"
cmp -s -i $((44 + 14 * rate * 4)):44 -n $((rate / 2 * 4)) "$work/song.wav" "$work/a/soundtrack.wav" ||
  fail "soundtrack differs from dunes song between 14 s and 14.5 s"
[ "$(stat -c %s "$work/a/soundtrack.wav")" = $((44 + rate / 2 * 4)) ] || fail "soundtrack length"

# The last frame comes before the timeline's end, and the capture says so:
# the span it reports ends with the first frame time (tenths) at or past the
# end, so it is the end itself when the end falls on a tenth.
end=$(printf %.3f "${DUNES_SHOW_END_SECONDS:?the end of the show comes from ctest (DUNES_SHOW_END_SECONDS)}")
from=$(awk -v end="$end" 'BEGIN { printf "%.3f", end - 0.5 }')
said=$("$dunes" capture -o "$work/end/" --fps 10 --from "$from" 2>&1) || fail "capture to the end"
spanEnd=$(awk -v end="$end" 'BEGIN { k = int(end * 10); if (k / 10 < end - 0.0005) k++; printf "%.3f", k / 10 }')
case "$said" in "dunes capture: "[1-5]" frames at 10 fps ("*" s to $spanEnd s)"*) ;; *) fail "unexpected end: $said" ;; esac

# What it cannot do, it says, with status 1.
msg=$("$dunes" capture -o /proc/no/such/ --to 1 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == *"cannot create the folder"* ]] || fail "unwritable folder: $status $msg"
msg=$(PATH=/nonexistent "$dunes" capture -o "$work/x.mp4" --to 1 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == *"ffmpeg is not installed"* ]] || fail "missing ffmpeg: $status $msg"
msg=$("$dunes" capture -o "$work/x.avi" 2>&1); status=$?
[ $status = 2 ] || fail "unknown container: $status $msg"

# With ffmpeg, short videos: the .mp4 for watching (the index before the
# data, BT.709 converted and tagged, AAC at 48 kHz), the .mkv a lossless
# archive whose sound is the song tool's, sample for sample, at 44,000 Hz.
if command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null; then
  "$dunes" capture -o "$work/short.mp4" --fps 10 --from 14 --to 14.5 >/dev/null 2>&1 || fail "mp4 capture"
  atoms=$(python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
at, names = 0, []
while at + 8 <= len(data):
    size, name = struct.unpack(">I4s", data[at:at + 8])
    names.append(name.decode("latin-1"))
    at += size if size else len(data)
print(" ".join(names))' "$work/short.mp4")
  [[ "$atoms" == *moov*mdat* ]] || fail "mp4 atoms not moov before mdat: $atoms"
  video=$(ffprobe -v error -select_streams v -show_entries stream=profile,pix_fmt,color_space,color_transfer,color_primaries,color_range -of compact=p=0 "$work/short.mp4")
  [ "$video" = "profile=High|pix_fmt=yuv420p|color_range=tv|color_space=bt709|color_transfer=bt709|color_primaries=bt709" ] ||
    fail "mp4 video: $video"
  sound=$(ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate,channels -of compact=p=0 "$work/short.mp4")
  [ "$sound" = "codec_name=aac|sample_rate=48000|channels=2" ] || fail "mp4 sound: $sound"
  # Converted with the BT.709 matrix into limited range, as tagged: the luma
  # of a colourful frame (scene 3 at 30 s) encoded without loss is the
  # frame's, by BT.709's weights (BT.601's miss by several levels).
  "$dunes" capture -o "$work/colour/" --fps 10 --from 30 --to 30.1 >/dev/null 2>&1 &&
    "$dunes" capture -o "$work/colour.mp4" --crf 0 --fps 10 --from 30 --to 30.1 >/dev/null 2>&1 || fail "colour captures"
  ffmpeg -v error -i "$work/colour/frame_000000.png" -f rawvideo -pix_fmt rgb24 "$work/colour.rgb" &&
    ffmpeg -v error -i "$work/colour.mp4" -frames:v 1 -f rawvideo -pix_fmt yuv420p "$work/colour.yuv" || fail "decode"
  python3 -c '
import sys
rgb, yuv = open(sys.argv[1], "rb").read(), open(sys.argv[2], "rb").read()
n = len(rgb) // 3
def error(kr, kb):
    return sum(abs(yuv[i] - (16 + 219 * (kr * rgb[3 * i] + (1 - kr - kb) * rgb[3 * i + 1] + kb * rgb[3 * i + 2]) / 255))
               for i in range(n)) / n
bt709, bt601 = error(0.2126, 0.0722), error(0.299, 0.114)
print("luma error by BT.709 %.2f, by BT.601 %.2f" % (bt709, bt601))
sys.exit(0 if bt709 < 0.6 and bt601 > 1.5 else 1)' "$work/colour.rgb" "$work/colour.yuv" >"$work/luma.txt" ||
    fail "the mp4 is not converted by BT.709 into limited range: $(cat "$work/luma.txt")"

  "$dunes" capture -o "$work/short.mkv" --fps 10 --from 14 --to 14.5 >/dev/null 2>&1 || fail "mkv capture"
  sound=$(ffprobe -v error -select_streams a -show_entries stream=codec_name,sample_rate -of compact=p=0 "$work/short.mkv")
  [ "$sound" = "codec_name=flac|sample_rate=$rate" ] || fail "mkv sound: $sound"
  ffmpeg -v error -i "$work/short.mkv" -map 0:a -f s16le - | cmp -s - <(tail -c +45 "$work/a/soundtrack.wav") ||
    fail "the mkv's sound is not the soundtrack sample for sample"
fi

if [ $failures -ne 0 ]; then exit 1; fi
echo "capture: all checks passed"
