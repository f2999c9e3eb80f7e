#!/usr/bin/env bash
# The README's picture of the show: one moment of each of the eight scenes,
# drawn by `dunes frame` as the show draws them, in two rows of four at half
# size (ImageMagick's montage), as a JPEG of some 160 KB (a PNG takes six
# times that).
#   package/contact_sheet.sh [DUNES [OUT]]
# DUNES defaults to build/bin/dunes, OUT to package/contact-sheet.jpg. Each
# frame draws its scene from its first frame on: a few minutes in all.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dunes=${1:-$here/../build/bin/dunes}
out=${2:-$here/contact-sheet.jpg}
# A moment well into each scene (they start at orders 0, 2, 4, 6, 10, 12, 14
# and 16: 6.95 s an order).
moments=(10 21 35 56 77 91 105 114)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
frames=()
for t in "${moments[@]}"; do
    "$dunes" frame --time "$t" -o "$work/$t.png" >/dev/null
    frames+=("$work/$t.png")
done
montage "${frames[@]}" -resize 320x240 -tile 4x2 -geometry +2+2 -background black -depth 8 -strip \
    -quality 88 "$work/sheet.jpg"
mv "$work/sheet.jpg" "$out"
echo "contact sheet: $out ($(stat -c %s "$out") bytes)"
