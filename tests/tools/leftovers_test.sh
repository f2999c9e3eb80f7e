#!/usr/bin/env bash
# Whatever ends a dunes command, nothing it was writing is left: Ctrl-C, a
# kill, and SIGKILL that no handler sees, in every command, and no encoder
# goes on encoding for a capture that died. Outputs through links are
# written through them, never replacing them; a path given twice or empty
# is refused before any work.
set -u
dunes=$(realpath "$1")
work=$(mktemp -d)
trap 'pkill -KILL -f "$work/run" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
fresh() { rm -rf "$work/run"; mkdir "$work/run"; cd "$work/run" || exit 1; }
left() { ls -A "$work/run" | tr '\n' ' '; }

# Five hundred and ten twirl passes: about a second of building.
twirl="0000FF$(printf '19%.0s' $(seq 255))$(printf '86%.0s' $(seq 255))$(printf '40%.0s' $(seq 255))"

# Each job: how long it runs before the signal, then the command. The
# captures run long enough to have written frames and fed the encoder.
jobs=(
  "0.5|song -o song.wav --seconds 3600"
  "0.5|frame --time 30 --fps 60 -o frame.png"
  "0.3|texture --hex $twirl -o twirl.png"
  "3|capture -o frames/ --fps 10 --from 14 --to 60"
  "3|capture -o video.mp4 --fps 10 --from 14 --to 60"
)
# Job control on: without it a script's background commands start with
# SIGINT ignored, as nohup would leave them, and Ctrl-C would never reach them.
set -m
for job in "${jobs[@]}"; do
  delay=${job%%|*}
  command=${job#*|}
  case "$command" in *mp4*) command -v ffmpeg >/dev/null || continue ;; esac
  name=${command:0:50}
  for signal in INT TERM KILL; do
    fresh
    "$dunes" $command >/dev/null 2>&1 &
    pid=$!
    sleep "$delay"
    kill -0 $pid 2>/dev/null || { fail "dunes $name ended before SIG$signal"; continue; }
    kill -s $signal $pid
    wait $pid 2>/dev/null
    # After SIGKILL a watcher clears up a moment after the death.
    for _ in $(seq 50); do
      [ -z "$(left)" ] && ! pgrep -f "$work/run" >/dev/null && break
      sleep 0.1
    done
    [ -z "$(left)" ] || fail "dunes $name, SIG$signal: left $(left)"
    if pgrep -f "$work/run" >/dev/null; then
      fail "dunes $name, SIG$signal: still running: $(pgrep -af "$work/run" | cut -c1-200)"
    fi
  done
done

# A link is written through, to what it names; a dangling one makes its file.
fresh
echo old >real.wav
ln -s real.wav link.wav
ln -s nowhere.wav dangling.wav
"$dunes" song --seconds 1 -o link.wav >/dev/null 2>&1 || fail "song through a link"
"$dunes" song --seconds 1 -o dangling.wav >/dev/null 2>&1 || fail "song through a dangling link"
[ -L link.wav ] && [ -L dangling.wav ] || fail "a link was replaced: $(ls -l)"
[ "$(head -c 4 real.wav)" = RIFF ] && [ "$(head -c 4 nowhere.wav)" = RIFF ] || fail "the links' files were not written"
# A link into /proc naming a closed descriptor (what /dev/stdout is when
# standard output is closed) is refused, and stays a link.
ln -s /proc/self/fd/1 stdout.wav
msg=$("$dunes" song --seconds 1 -o stdout.wav 2>&1 >&-); status=$?
[ $status = 1 ] && [[ "$msg" == *"cannot open 'stdout.wav' for writing"* ]] ||
  fail "a link to a closed descriptor: status $status, said '$msg'"
[ -L stdout.wav ] || fail "the link to a closed descriptor was replaced"

# Refused before any work, with status 2: a file named twice, an empty name.
fresh
refused() {
  local expected=$1
  shift
  msg=$("$dunes" "$@" 2>&1); status=$?
  [ $status = 2 ] && [[ "$msg" == *"$expected"* ]] || fail "dunes $*: status $status, said '$msg'"
  [ -z "$(left)" ] || fail "dunes $*: left $(left)"
}
refused "--timeline names the same file as -o ('a.wav')" song -o a.wav --timeline a.wav
refused "--export-xm names the same file as -o ('./a.wav')" song -o a.wav --export-xm ./a.wav
refused "-o names no file: the path is empty" song -o ''
refused "--export-xm names no file: the path is empty" song --export-xm ''

if [ $failures -ne 0 ]; then exit 1; fi
echo "leftovers: all checks passed"
