#!/usr/bin/env bash
# The page's poster (data/poster.jpg) is the show's moment as `dunes frame`
# draws it now: within 40 dB of a fresh drawing (the JPEG itself is some 42
# dB from it; a frame later, at 25 frames a second, is 36), and small.
#
#   poster_test.sh DUNES GEN_POSTER POSTER_JPG
set -euo pipefail
dunes=$1
gen_poster=$2
poster=$3
fail() { echo "FAIL: $*" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
seconds=$("$gen_poster" --seconds)
"$dunes" frame --time "$seconds" -o "$work/fresh.ppm" 2>"$work/frame.log" || { cat "$work/frame.log" >&2; fail "dunes frame"; }
psnr=$(ffmpeg -v info -i "$poster" -i "$work/fresh.ppm" -lavfi psnr -f null - 2>&1 |
       sed -n 's/.*PSNR.* average:\([0-9.inf]*\).*/\1/p')
[ -n "$psnr" ] || fail "ffmpeg measured no PSNR between $poster and the show at $seconds s"
awk -v p="$psnr" 'BEGIN { exit !(p == "inf" || p >= 40) }' ||
    fail "the poster is $psnr dB from the show at $seconds s: draw it again (tools/gen_poster/gen_poster.sh)"
bytes=$(stat -c %s "$poster")
[ "$bytes" -le 100000 ] || fail "the poster is $bytes bytes, more than 100 KB"
echo "the poster is the show at $seconds s within $psnr dB, $bytes bytes"
