#!/usr/bin/env bash
# The capture's peak memory, 10 s against the whole show (PNG frames at
# 5 fps): it must not grow with the length of the capture (within 10 %).
#   bench/capture_memory.sh build/bin/dunes
# What remains is a step at each scene's first frames (the software
# renderer's state for that scene), not a slope.
set -eu
dunes=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
peak() { # capture options; prints the peak resident set in kB
  /usr/bin/time -f %M -o "$work/peak" "$dunes" capture -o "$work/frames/" --fps 5 "$@" >/dev/null
  rm -rf "$work/frames"
  cat "$work/peak"
}
short=$(peak --to 10)
whole=$(peak)
awk -v s="$short" -v w="$whole" 'BEGIN {
  printf "peak RSS: 10 s %.1f MB, whole show %.1f MB (%+.1f %%)\n", s / 1024, w / 1024, 100 * (w - s) / s
  exit (w > 1.1 * s)
}'
