#!/usr/bin/env bash
# Draws the embedded song's spectrogram (both channels mixed, up to the
# show's end, which the build writes into show-facts.sh beside bin/) into
# docs/song-spectrogram.png, for reading the arrangement's shape at a
# glance: where the top end opens, where the floor drops away.
#   tools/song_spectrogram.sh [path/to/dunes] [out.png]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
dunes=${1:-$here/build/bin/dunes}
out=${2:-$here/docs/song-spectrogram.png}
facts=$(dirname "$dunes")/../show-facts.sh
[ -r "$facts" ] || { echo "song_spectrogram.sh: no $facts: build the show first" >&2; exit 1; }
# shellcheck source=/dev/null
. "$facts"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$dunes" song -o "$work/song.wav" >/dev/null
sox "$work/song.wav" -n remix - trim 0 "$DUNES_SHOW_END_SECONDS" \
  spectrogram -x 1740 -y 513 -z 90 -t "Over the dunes: the song to the show's end at ${DUNES_SHOW_END_SECONDS} s" -c "dunes song" -o "$out"
echo "$out"
