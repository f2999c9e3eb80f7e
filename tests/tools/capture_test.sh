#!/usr/bin/env bash
# dunes capture as a user runs it: deterministic, in step with the schedule
# and the song tool, ending where the show ends, clear about what it cannot do.
set -u
dunes=$1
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
cmp -s -i $((44 + 14 * 44000 * 4)):44 -n $((22000 * 4)) "$work/song.wav" "$work/a/soundtrack.wav" ||
  fail "soundtrack differs from dunes song between 14 s and 14.5 s"
[ "$(stat -c %s "$work/a/soundtrack.wav")" = $((44 + 22000 * 4)) ] || fail "soundtrack length"

# The last frame comes before order 16, row 48 (116.5 s).
said=$("$dunes" capture -o "$work/end/" --fps 10 --from 116 2>&1) || fail "capture to the end"
case "$said" in "dunes capture: 5 frames at 10 fps (116.000 s to 116.500 s)"*) ;; *) fail "unexpected end: $said" ;; esac

# What it cannot do, it says, with status 1.
msg=$("$dunes" capture -o /proc/no/such/ --to 1 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == *"cannot create the folder"* ]] || fail "unwritable folder: $status $msg"
msg=$(PATH=/nonexistent "$dunes" capture -o "$work/x.mp4" --to 1 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == *"ffmpeg is not installed"* ]] || fail "missing ffmpeg: $status $msg"
msg=$("$dunes" capture -o "$work/x.avi" 2>&1); status=$?
[ $status = 2 ] || fail "unknown container: $status $msg"

# With ffmpeg, a short video.
if command -v ffmpeg >/dev/null; then
  "$dunes" capture -o "$work/short.mp4" --fps 10 --to 1 >/dev/null 2>&1 || fail "mp4 capture"
  [ -s "$work/short.mp4" ] || fail "empty mp4"
fi

if [ $failures -ne 0 ]; then exit 1; fi
echo "capture: all checks passed"
