#!/usr/bin/env bash
# The page's poster (data/poster.jpg): the moment the show's title stands
# over the lens, drawn by `dunes frame` as the show draws it and kept as a
# JPEG of some 40 KB, small beside the show itself. The page shows it before
# the click and offers it to link previews; the browser build copies it
# from data/, having no `dunes` of its own to draw it with.
#
#   gen_poster.sh DUNES OUT.jpg      (tools/gen_poster/gen_poster.sh build/bin/dunes data/poster.jpg)
#
# POSTER_SECONDS, for the test that compares a fresh drawing, is printed by
#   gen_poster.sh --seconds
set -euo pipefail
seconds=74
if [ "${1:-}" = --seconds ]; then
    echo "$seconds"
    exit 0
fi
[ $# -eq 2 ] || { echo "usage: gen_poster.sh DUNES OUT.jpg" >&2; exit 2; }
dunes=$1
out=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dunes" frame --time "$seconds" -o "$work/poster.ppm" 2>"$work/frame.log" || { cat "$work/frame.log" >&2; exit 1; }
ffmpeg -v error -y -i "$work/poster.ppm" -q:v 5 "$work/poster.jpg"
mv "$work/poster.jpg" "$out"
echo "gen_poster: $out, the show at $seconds s, $(stat -c %s "$out") bytes"
