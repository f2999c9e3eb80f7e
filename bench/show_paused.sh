#!/usr/bin/env bash
# What a paused show costs: `overthedunes --window --mute --paused --from T`
# on a virtual X server (llvmpipe), the processor time of every thread per
# second of wall time, over SECONDS (10 by default), once resting with
# nothing happening and once with the bar up (a key every second, so it
# never fades) and the mouse moving over the window. A show that draws the
# held frame non-stop costs most of a core; one that rests, next to nothing.
#   bench/show_paused.sh BUILD_DIR [SECONDS] [T]
set -eu
build=$(realpath "$1")
seconds=${2:-10}
from=${3:-30}
show="$build/bin/overthedunes"
[ -x "$show" ] || { echo "show_paused.sh: build the target overthedunes in $build first" >&2; exit 2; }
here=$(dirname "$(realpath "$0")")
export show seconds from
"$here/../tests/support/on_virtual_display.sh" 1024x768 bash -c '
  ticks=$(getconf CLK_TCK)
  cpu() { awk "{ print \$14 + \$15 }" "/proc/$pid/stat"; }
  "$show" --window --mute --paused --from "$from" 2>/dev/null & pid=$!
  for _ in $(seq 1 300); do
    xdotool search --onlyvisible --name "Over the dunes" >/dev/null 2>&1 && break
    sleep 0.1
  done
  # The loading, the lead-in and the first held frame are over well before this.
  sleep 8
  measure() { # NAME: SECONDS of what the caller does meanwhile
    local before after
    before=$(cpu)
    sleep "$seconds"
    after=$(cpu)
    awk -v n="$1" -v b="$before" -v a="$after" -v s="$seconds" -v t="$ticks" \
      "BEGIN { printf \"paused, %s: %.3f s of processor time per second (%.1f %% of a core)\n\", n, (a - b) / t / s, 100 * (a - b) / t / s }"
  }
  measure "resting"
  ( for _ in $(seq 1 "$seconds"); do xdotool key Up mousemove 100 100 mousemove 500 300; sleep 1; done ) 2>/dev/null &
  mover=$!
  measure "the bar up, the mouse moving"
  wait $mover
  kill $pid; wait $pid 2>/dev/null || true
  '
