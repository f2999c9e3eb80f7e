#!/usr/bin/env bash
# Seeks while the show plays, in the real program on a virtual X server, its
# sound through SDL's "disk" driver (the card's pace; what it is handed lands
# in WORKDIR/heard.raw):
#
#   run_seeks_while_playing.sh SHOW DUNES CHECK WORKDIR
#
# The show plays from 8 s in a 640x480 window. Page Down, Page Down, Home,
# Page Down, Page Down, two and a half seconds apart, land on scene 2's
# start, scene 3's, the show's start, scene 2's and scene 3's while it plays.
# What was heard is `dunes song` from 8 s, then from each landing in turn
# (CHECK: heard_with_seeks), with no stretch of silence longer than one
# 20 ms block anywhere: a seek hands the new sound over as the old one ends.
set -euo pipefail
show=$1 dunes=$2 check=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
"$dunes" song -q -o "$work/song.wav" --timeline "$work/timeline.csv" || { echo "dunes song failed" >&2; exit 1; }
# A scene starts with the first 20 ms block that ends in its first order.
startFrame() { awk -F, -v order="$1" 'NR > 1 && $2 >= order { print $1 * 880; exit }' "$work/timeline.csv"; }
scene2=$(startFrame 2)
scene3=$(startFrame 4)

exec "$(dirname "$0")/../support/on_virtual_display.sh" 640x480 bash -c '
show=$1 check=$2 work=$3 scene2=$4 scene3=$5
pid=""
fail() { echo "$*" >&2; kill $pid 2>/dev/null; exit 1; }
key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }
heardSomething() { [ -s "$work/heard.raw" ] && [ "$(tr -d "\\0" < "$work/heard.raw" | head -c 1 | wc -c)" = 1 ]; }

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$show" --window --from 8 2>"$work/stderr" & pid=$!
for _ in $(seq 1 600); do
    heardSomething && break
    kill -0 $pid 2>/dev/null || fail "the show ended before any sound: $(cat "$work/stderr")"
    sleep 0.1
done
heardSomething || fail "no sound within a minute"
sleep 2
for k in Next Next Home Next Next; do
    key $k
    sleep 2.5
done
key Escape
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || fail "the show exited with status $?"
"$check" "$work/heard.raw" "$work/song.wav" 352000 "$scene2" "$scene3" 0 "$scene2" "$scene3" | tee "$work/heard.txt" ||
    fail "what was heard is not the song from each landing"
long=$(awk "/^silence/ && \$2 > 0.020" "$work/heard.txt")
[ -z "$long" ] || fail "silence longer than a block: $long"
' _ "$show" "$check" "$work" "$scene2" "$scene3"
