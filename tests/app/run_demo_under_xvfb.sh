#!/usr/bin/env bash
# Starts the demo on a virtual 640x480 X server, waits for its window, takes a
# screenshot, presses Esc and expects exit status 0.
set -u
demo=$1
shot=${2:-}
# Its own starting display number: several xvfb-run -a started at once would
# all try :99 and fight over it.
exec xvfb-run -a -n $((100 + $$ % 800)) -s "-screen 0 640x480x24" bash -c '
  demo=$1; shot=$2
  "$demo" & pid=$!
  for i in $(seq 1 100); do
    xdotool search --name "Over the dunes" >/dev/null 2>&1 && break
    sleep 0.1
  done
  if ! xdotool search --name "Over the dunes" >/dev/null 2>&1; then
    echo "no window titled \"Over the dunes\" appeared" >&2; kill $pid; exit 1
  fi
  sleep 3
  if [ -n "$shot" ] && command -v import >/dev/null; then import -window root "$shot"; fi
  # Held for a moment, as a hand would; frames of a software renderer on a
  # loaded machine can take a good part of a second each.
  xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
  for i in $(seq 1 600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then echo "the demo did not leave on Esc" >&2; kill $pid; exit 1; fi
  wait $pid
  status=$?
  echo "demo exited with status $status"
  exit $status
' _ "$demo" "$shot"
