#!/usr/bin/env bash
# Builds the browser version of the show into DIR with Debian's emscripten:
# DIR/bin holds overthedunes.js, overthedunes.wasm and the page. A full build
# the first time, incremental afterwards.
#
#   build_web.sh SOURCE_DIR DIR
set -euo pipefail
source_dir=$1
dir=$2
emcmake cmake -S "$source_dir" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$dir" --target overthedunes -j2
for file in index.html dunes-audio.js overthedunes.js overthedunes.wasm; do
    [ -s "$dir/bin/$file" ] || { echo "build_web: no $dir/bin/$file after the build" >&2; exit 1; }
done
echo "built $dir/bin: overthedunes.wasm $(stat -c %s "$dir/bin/overthedunes.wasm") bytes, overthedunes.js $(stat -c %s "$dir/bin/overthedunes.js") bytes"
