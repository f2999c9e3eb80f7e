#!/usr/bin/env bash
# The dunes commands in a pipeline: "-o -" writes the data to standard
# output and nothing else goes there; "-" as the input reads standard input;
# status lines go to standard error and -q/--quiet silences them.
#   standard_streams_test.sh DUNES
set -u
dunes=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The song, as a WAV on standard output that sox reads as it comes.
"$dunes" song --seconds 1 -o - 2>song.err | sox -t wav - -n stat 2>sox.txt || fail "song -o - | sox: $(cat song.err sox.txt)"
grep -q '^Length (seconds): *1\.0' sox.txt || fail "sox did not read one second: $(cat sox.txt)"
"$dunes" song --seconds 1 -o one.wav 2>/dev/null || fail "song -o one.wav"
"$dunes" song --seconds 1 -o - 2>/dev/null | cmp -s - one.wav || fail "the WAV on standard output differs from the file"

# A module read from standard input plays as the same module read by name;
# the timeline and the module itself go to standard output too.
"$dunes" song --export-xm song.xm 2>/dev/null || fail "song --export-xm"
"$dunes" song song.xm --seconds 2 -o by-name.wav 2>/dev/null || fail "song song.xm"
cat song.xm | "$dunes" song - --seconds 2 -o from-pipe.wav 2>pipe.err || fail "song - < song.xm: $(cat pipe.err)"
cmp -s by-name.wav from-pipe.wav || fail "song - from a pipe differs from song song.xm"
"$dunes" song --export-xm - 2>/dev/null | cmp -s - song.xm || fail "--export-xm - differs from the file"
"$dunes" song --seconds 1 -o /dev/null --timeline - 2>/dev/null | head -1 | grep -qx 'block,order,row' ||
    fail "--timeline - does not start with its header on standard output"

# A frame as PNG on standard output, its status line on standard error.
"$dunes" frame --time 20 -o - 2>frame.err >frame.png || fail "frame -o -: $(cat frame.err)"
file - <frame.png | grep -q 'PNG image data, 640 x 480' || fail "frame -o - is not a PNG: $(file - <frame.png)"
grep -q '^dunes frame: scene 2 at order' frame.err || fail "frame's status line is not on standard error: $(cat frame.err)"
"$dunes" frame --time 20 -o named.png >frame.out 2>/dev/null || fail "frame -o named.png"
[ ! -s frame.out ] || fail "frame writes to standard output: $(cat frame.out)"
cmp -s named.png frame.png || fail "the PNG on standard output differs from the file"
"$dunes" texture --name scene8.PanelTexture -o - 2>/dev/null | file - | grep -q 'PNG image data, 256 x 256' ||
    fail "texture -o - is not a PNG"

# -q and --quiet: nothing at all on either stream for a job that succeeds.
for quiet in -q --quiet; do
    said=$("$dunes" frame "$quiet" --time 20 -o quiet.png 2>&1) || fail "frame $quiet"
    [ -z "$said" ] || fail "frame $quiet said: $said"
    said=$("$dunes" song "$quiet" --seconds 1 -o quiet.wav 2>&1) || fail "song $quiet"
    [ -z "$said" ] || fail "song $quiet said: $said"
done

# Two outputs cannot share standard output; a capture goes there as an MP4
# (fragmented: nothing can seek back in a pipe).
said=$("$dunes" song --seconds 1 -o - --timeline - 2>&1 >/dev/null); status=$?
[ "$status" = 2 ] && [[ "$said" == *"both name standard output"* ]] ||
    fail "two outputs on standard output: status $status, said '$said'"
if command -v ffmpeg >/dev/null; then
    "$dunes" capture -o - --fps 10 --to 0.5 --size 64x48 2>capture.err | file - | grep -q 'ISO Media' ||
        fail "capture -o - is not an MP4: $(cat capture.err)"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures of the pipelines went wrong" >&2
    exit 1
fi
echo "every pipeline answered as expected"
