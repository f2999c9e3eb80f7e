#!/usr/bin/env bash
# dunes song --stems: one WAV per channel of the song, each that channel
# alone, their sum the mix to within one unit per channel (each stem is
# rounded to 16 bits on its own); refused where it cannot work, leaving
# nothing behind.
set -u
dunes=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# 45 s: from the intro to the theme, where every channel has played.
"$dunes" song -o "$work/mix.wav" --stems "$work/stems" --seconds 45 >/dev/null || fail "dunes song --stems"
count=$(ls "$work/stems" | wc -l)
[ "$count" = 12 ] || fail "expected 12 stems, got $count: $(ls "$work/stems")"
python3 - "$work/mix.wav" "$work"/stems/channel*.wav <<'PY' || failures=$((failures + 1))
import array, sys, wave

def samples(path):
    with wave.open(path) as w:
        assert w.getnchannels() == 2 and w.getsampwidth() == 2, path
        data = array.array("h", w.readframes(w.getnframes()))
    if sys.byteorder != "little":
        data.byteswap()
    return data

mix = samples(sys.argv[1])
stems = [samples(p) for p in sys.argv[2:]]
if any(len(s) != len(mix) for s in stems):
    sys.exit("FAIL: a stem's length differs from the mix's")
silent = [p for p, s in zip(sys.argv[2:], stems) if max(map(abs, s)) == 0]
if silent:
    sys.exit("FAIL: silent stems: " + ", ".join(silent))
worst = max(abs(sum(column) - m) for m, column in zip(mix, zip(*stems)))
print(f"{len(stems)} stems, the sum at most {worst} from the mix")
if worst > len(stems):
    sys.exit(f"FAIL: the stems' sum is {worst} from the mix, more than one per stem")
PY

# A stems folder is filled whole or not at all, next to its other outputs.
msg=$("$dunes" song --stems "$work/s2" --measure 2>&1); status=$?
[ "$status" = 2 ] || fail "--stems with --measure: status $status ($msg)"
: >"$work/afile"
msg=$("$dunes" song --stems "$work/afile/x" --seconds 1 2>&1); status=$?
[ "$status" = 1 ] || fail "--stems under a file: status $status ($msg)"
msg=$( (ulimit -f 200; "$dunes" song --stems "$work/s3" --seconds 10) 2>&1); status=$?
[ "$status" = 1 ] && [ ! -e "$work/s3" ] || fail "stems beyond a file-size limit: status $status, left: $(ls "$work/s3" 2>&1)"
[ -z "$(ls -A "$work" | grep '^\.')" ] || fail "hidden leftovers: $(ls -A "$work")"

exit $((failures > 0))
