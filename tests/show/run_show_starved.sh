#!/usr/bin/env bash
# The whole show on a busy machine, its sound thread starved: the music heard
# must be the song, block for block, with at most silence inserted where the
# thread was held up; never a block heard twice or skipped.
#
#   run_show_starved.sh SHOW DUNES COMPARE WORKDIR
#
# The show plays in a window on a virtual display through SDL's "disk" audio
# driver (the card's pace, what it is handed lands in WORKDIR/heard.raw).
# Its output thread ("dunes-output") runs at idle priority while two busy
# loops at the lowest nice level keep both cores taken: the loops barely
# slow anything else, but the idle thread runs only in the gaps they leave.
set -euo pipefail
show=$1 dunes=$2 compare=$3 work=$4
mkdir -p "$work"
rm -f "$work/heard.raw" "$work/song.wav"
"$dunes" song -o "$work/song.wav" >/dev/null 2>&1 || { echo "dunes song failed" >&2; exit 1; }

exec "$(dirname "$0")/../support/on_virtual_display.sh" 640x480 bash -c '
  show=$1 compare=$2 work=$3
  loops=()
  cleanup() { kill "${loops[@]}" 2>/dev/null || true; }
  trap cleanup EXIT
  SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$show" --window & pid=$!
  for _ in 1 2; do nice -n 19 bash -c "while :; do :; done" & loops+=($!); done
  starved=""
  for _ in $(seq 1 1200); do
    kill -0 $pid 2>/dev/null || break
    for task in /proc/$pid/task/*; do
      if [ "$(cat "$task/comm" 2>/dev/null)" = dunes-output ]; then
        chrt -i -p 0 "${task##*/}" && starved=yes
      fi
    done
    [ -n "$starved" ] && break
    sleep 0.1
  done
  [ -n "$starved" ] || { echo "no thread named dunes-output appeared" >&2; kill $pid 2>/dev/null; exit 1; }
  # The show ends by itself after the song: two minutes and the loading bar.
  for _ in $(seq 1 3600); do
    kill -0 $pid 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 $pid 2>/dev/null; then echo "the show did not end by itself" >&2; kill $pid; exit 1; fi
  wait $pid || { echo "the show exited with status $?" >&2; exit 1; }
  cleanup
  "$compare" "$work/heard.raw" "$work/song.wav"
' _ "$show" "$compare" "$work"
