#!/usr/bin/env bash
# Builds the browser version of the show into DIR with Debian's emscripten:
# DIR/bin holds overthedunes.js, overthedunes.wasm, the sound module, the page
# and the single-file page overthedunes.html. A full build
# the first time, incremental afterwards.
#
#   build_web.sh SOURCE_DIR DIR
set -euo pipefail
source_dir=$1
dir=$2
emcmake cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target overthedunes overthedunes_html -j2
for file in index.html dunes-facts.js dunes-audio.js dunes-sound.wasm overthedunes.js overthedunes.wasm overthedunes.html; do
    [ -s "$dir/bin/$file" ] || { echo "build_web: no $dir/bin/$file after the build" >&2; exit 1; }
done
echo "built $dir/bin: overthedunes.wasm $(stat -c %s "$dir/bin/overthedunes.wasm") bytes," \
     "overthedunes.js $(stat -c %s "$dir/bin/overthedunes.js") bytes," \
     "dunes-sound.wasm $(stat -c %s "$dir/bin/dunes-sound.wasm") bytes," \
     "overthedunes.html $(stat -c %s "$dir/bin/overthedunes.html") bytes"
