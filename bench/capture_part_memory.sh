#!/usr/bin/env bash
# The peak memory of one part of the upload preset with its encoder, as a
# job runner's memory limit counts it: the resident sets of dunes and of
# the ffmpeg it runs, summed, sampled every 50 ms. For each --ssaa; what a
# job script asks for (docs/capture-slurm.sh, docs/capture-job.yaml) comes
# from these figures.
#   bench/capture_part_memory.sh build/bin/dunes [SSAA...]
set -eu
dunes=$(realpath "$1")
shift
[ $# -gt 0 ] || set -- 1 2 3 4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The resident set of a process and its descendants, in kB.
tree_rss() {
  local pid=$1 total child
  total=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
  for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
    total=$((total + $(tree_rss "$child")))
  done
  echo "${total:-0}"
}
for ssaa in "$@"; do
  # Half a second in the busiest scene: the peak does not grow with length.
  "$dunes" capture --for-upload --ssaa "$ssaa" --from 100 --to 100.5 --part 0/1 -o "$work/part.mp4" -q &
  pid=$!
  peak=0
  while kill -0 $pid 2>/dev/null; do
    now=$(tree_rss $pid)
    [ "$now" -le "$peak" ] || peak=$now
    sleep 0.05
  done
  wait $pid
  rm -f "$work/part.mp4"
  awk -v s="$ssaa" -v p="$peak" 'BEGIN { printf "--ssaa %s: peak %d MiB (dunes and ffmpeg)\n", s, p / 1024 }'
done
