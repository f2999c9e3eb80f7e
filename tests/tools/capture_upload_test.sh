#!/usr/bin/env bash
# dunes capture for today's sites: the upload preset as ffprobe sees it, its
# overrides and refusals, and supersampling that is the larger frame
# averaged down.
set -u
dunes=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1

# The top-level boxes of an MP4, in order.
atoms() {
  python3 -c '
import struct, sys
data = open(sys.argv[1], "rb").read()
at, names = 0, []
while at + 8 <= len(data):
    size, name = struct.unpack(">I4s", data[at:at + 8])
    names.append(name.decode("latin-1"))
    at += size if size else len(data)
print(" ".join(names))' "$1"
}
stream() { # file, stream (v or a), entries
  ffprobe -v error -select_streams "$2" -show_entries "stream=$3" -of compact=p=0 "$1"
}

if command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null; then
  # Two seconds of scene 3, at the preset.
  "$dunes" capture --for-upload --from 30 --to 32 -o upload.mp4 >/dev/null 2>&1 || fail "--for-upload capture"
  video=$(stream upload.mp4 v codec_name,profile,width,height,r_frame_rate,pix_fmt,color_range,color_space,color_transfer,color_primaries)
  [ "$video" = "codec_name=h264|profile=High|width=2560|height=1440|pix_fmt=yuv420p|color_range=tv|color_space=bt709|color_transfer=bt709|color_primaries=bt709|r_frame_rate=60/1" ] ||
    fail "upload video: $video"
  [ "$(ffprobe -v error -count_frames -select_streams v -show_entries stream=nb_read_frames -of csv=p=0 upload.mp4)" = 120 ] ||
    fail "upload frames"
  sound=$(stream upload.mp4 a codec_name,sample_rate,channels)
  [ "$sound" = "codec_name=aac|sample_rate=48000|channels=2" ] || fail "upload sound: $sound"
  [[ "$(atoms upload.mp4)" == *moov*mdat* ]] || fail "upload atoms: $(atoms upload.mp4)"
  # The picture is 4:3 between black bars: a column of the left bar is black.
  ffmpeg -v error -ss 1 -i upload.mp4 -frames:v 1 -vf crop=300:1440:0:0 -f rawvideo -pix_fmt gray - |
    python3 -c 'import sys; d = sys.stdin.buffer.read(); sys.exit(0 if d and max(d) <= 20 else 1)' ||
    fail "the left bar is not black"

  # Overridden: size, rate and quality.
  "$dunes" capture --for-upload --size 1280x720 --fps 30 --crf 23 --from 30 --to 30.5 -o small.mp4 >/dev/null 2>&1 ||
    fail "--for-upload with overrides"
  video=$(stream small.mp4 v width,height,r_frame_rate)
  [ "$video" = "width=1280|height=720|r_frame_rate=30/1" ] || fail "overridden upload: $video"

  for args in "--for-upload -o x.mkv" "--for-upload -o x/" "--ssaa 5 -o x.mp4" "--ssaa 0 -o x/" \
              "--ssaa 4 --size 8000x6000 -o x/" "--for-upload --size 641x480 -o x.mp4"; do
    msg=$("$dunes" capture $args --to 1 2>&1); status=$?
    [ $status = 2 ] || fail "capture $args: status $status, said: $msg"
  done
fi

# --ssaa 2 at 640x480 is the 1280x960 frame averaged 2 x 2 (scene 3's
# polygons and text at 30 s).
"$dunes" capture --ssaa 2 --fps 10 --from 30 --to 30.1 -o ssaa/ >/dev/null 2>&1 || fail "--ssaa capture"
"$dunes" capture --size 1280x960 --fps 10 --from 30 --to 30.1 -o large/ >/dev/null 2>&1 || fail "1280x960 capture"
if ffmpeg -v error -i ssaa/frame_000000.png -f rawvideo -pix_fmt rgb24 ssaa.rgb &&
   ffmpeg -v error -i large/frame_000000.png -f rawvideo -pix_fmt rgb24 large.rgb; then
  python3 -c '
import sys
small, large = open("ssaa.rgb", "rb").read(), open("large.rgb", "rb").read()
w, h = 640, 480
if len(small) != w * h * 3 or len(large) != 4 * w * h * 3:
    sys.exit("sizes: %d, %d" % (len(small), len(large)))
row = 2 * w * 3
worst = 0
for y in range(h):
    top, bottom = 2 * y * row, (2 * y + 1) * row
    for x in range(w):
        for c in range(3):
            i = 6 * x + c
            mean = (large[top + i] + large[top + i + 3] + large[bottom + i] + large[bottom + i + 3] + 2) // 4
            worst = max(worst, abs(mean - small[(y * w + x) * 3 + c]))
print("largest difference", worst)
sys.exit(0 if worst <= 1 else 1)' >compare.txt || fail "--ssaa 2 is not 1280x960 averaged down: $(cat compare.txt)"
else
  fail "decoding the frames"
fi

if [ $failures -ne 0 ]; then exit 1; fi
echo "capture for upload: all checks passed"
