#!/usr/bin/env bash
# Long jobs show how far they have come when a person watches (standard error
# is a terminal), and say nothing of it to a log or a pipe.
set -u
dunes=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Five hundred and ten twirl passes: about a second of building.
twirls=$(printf '19%.0s' $(seq 255))
flags=$(printf '86%.0s' $(seq 255))
turns=$(printf '40%.0s' $(seq 255))
twirl_program="0000FF${twirls}${flags}${turns}"

# Each job: what it counts, then the command.
jobs=(
  "s of audio|song -o song.wav --seconds 3600"
  "frames|frame --time 30 --fps 60 -o frame.png"
  "frames|capture -o frames/ --fps 10 --from 14 --to 16"
  "%|texture --hex $twirl_program -o twirl.png"
)
for job in "${jobs[@]}"; do
  unit=${job%%|*}
  command=${job#*|}
  # On a terminal (script gives the job one): a bar redrawn in place that
  # ends full, with the time left.
  shown=$(script -qec "'$dunes' $command" /dev/null | tr '\r' '\n')
  [[ "$shown" == *"[##############################]"*"$unit"*"0:00 left"* ]] ||
    fail "dunes $command on a terminal showed: $(tail -c 300 <<<"$shown")"
  # Into a file: not a trace of it (a status line saying what was made may
  # be there, as a line of its own).
  "$dunes" $command >/dev/null 2>stderr.txt || fail "dunes $command failed: $(cat stderr.txt)"
  ! grep -q $'\r\\|\\[#' stderr.txt || fail "dunes $command drew progress into a file: $(head -c 300 stderr.txt)"
  grep -qv '^dunes [a-z]*: ' stderr.txt && fail "dunes $command wrote more than status lines: $(head -c 300 stderr.txt)"
done

# -q: nothing at all, even on a terminal.
shown=$(script -qec "'$dunes' texture -q --hex $twirl_program -o twirl.png" /dev/null)
[ -z "$shown" ] || fail "dunes texture -q on a terminal showed: $(tail -c 300 <<<"$shown")"

if [ $failures -ne 0 ]; then exit 1; fi
echo "progress: all checks passed"
