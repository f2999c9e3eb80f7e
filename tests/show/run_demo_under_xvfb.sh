#!/usr/bin/env bash
# Starts the demo on a virtual 640x480 X server, waits for its window and
# expects Esc to end it with status 0.
#   run_demo_under_xvfb.sh DEMO [SHOT] [WHEN]
# WHEN "playing" (the default): after three seconds of the show, with a
# screenshot to SHOT if given, Esc held for a moment. WHEN "loading": a quick
# tap of Esc the moment the window shows, while the loading bar grows.
set -u
demo=$1
shot=${2:-}
when=${3:-playing}
exec "$(dirname "$0")/../support/on_virtual_display.sh" 640x480 bash -c '
  demo=$1; shot=$2; when=$3
  "$demo" & pid=$!
  for i in $(seq 1 200); do
    xdotool search --onlyvisible --name "Over the dunes" >/dev/null 2>&1 && break
    sleep 0.05
  done
  if ! xdotool search --onlyvisible --name "Over the dunes" >/dev/null 2>&1; then
    echo "no window titled \"Over the dunes\" appeared" >&2; kill $pid; exit 1
  fi
  if [ "$when" = loading ]; then
    xdotool key Escape
  else
    sleep 3
    if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot"; fi
    # Held for a moment, as a hand would; frames of a software renderer on a
    # loaded machine can take a good part of a second each.
    xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
  fi
  for i in $(seq 1 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then echo "the demo did not leave on Esc" >&2; kill $pid; exit 1; fi
  wait $pid
  status=$?
  echo "demo exited with status $status"
  exit $status
' _ "$demo" "$shot" "$when"
