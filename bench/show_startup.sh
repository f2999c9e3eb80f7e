#!/usr/bin/env bash
# The show's start-up as a user meets it: from exec to the first frame of
# scene 1 on the screen (`overthedunes --window --mute` on a virtual X
# server, llvmpipe), wall-clock and processor time (every thread), the
# median of N runs (7 by default) against the goal of 0.2 s.
#   bench/show_startup.sh BUILD_DIR [RUNS]
# The probe (bench/probe/FirstFrameProbe.cpp, built beside the benchmarks)
# times the frame and ends the show there. Before scene 1's first frame
# the show presents the loading: four blank frames, then each of the bar's
# eight pieces twice (app/Demo.cpp, loadingStep), so scene 1's is the 21st.
set -eu
build=$(realpath "$1")
runs=${2:-7}
show="$build/bin/overthedunes"
probe="$build/bench/libdunes_first_frame_probe.so"
[ -x "$show" ] && [ -f "$probe" ] || {
  echo "show_startup.sh: build the targets overthedunes and dunes_first_frame_probe in $build first" >&2
  exit 2
}
here=$(dirname "$(realpath "$0")")
export show probe runs
"$here/../tests/support/on_virtual_display.sh" 1024x768 bash -c '
  for i in $(seq 1 "$runs"); do
    start=$(date +%s.%N)
    line=$(LD_PRELOAD="$probe" DUNES_PROBE_FRAME=21 "$show" --window --mute 2>&1 >/dev/null | grep "^probe frame" || true)
    [ -n "$line" ] || { echo "show_startup.sh: run $i ended before its 21st frame" >&2; exit 1; }
    echo "$start $line"
  done' | awk -v runs="$runs" -v load="$(cut -d" " -f1 /proc/loadavg)" '
  function median(a, n,   i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && a[j - 1] > a[j]; --j) { t = a[j]; a[j] = a[j - 1]; a[j - 1] = t }
    return n % 2 ? a[(n + 1) / 2] : (a[n / 2] + a[n / 2 + 1]) / 2
  }
  { ++n; wall[n] = $6 - $1; cpu[n] = $8 + $10
    printf "run %d: %.3f s to scene 1'"'"'s first frame, %.3f s of processor time\n", n, wall[n], cpu[n] }
  END {
    if (n < runs) exit 1
    w = median(wall, n); c = median(cpu, n)
    printf "median of %d (load %s at the start): %.3f s wall (goal 0.2 s: %s), %.3f s processor\n",
           n, load, w, w <= 0.2 ? "met" : "not met", c
  }'
