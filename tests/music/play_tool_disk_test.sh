#!/usr/bin/env bash
# dunes play through SDL's disk audio driver: what reaches the sound output
# is, sample for sample, what dunes song writes to its WAV (a module that
# outlasts the output ring, and one cut short that plays with its warning);
# without a terminal it just plays and ends; a bad file is refused with its
# reason, and a bad command line with the usage status.
#   play_tool_disk_test.sh DUNES LAYOUT_FIXTURES_DIR SEED_DIR
set -u
dunes=$1
fixtures=$2
seeds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# heard_as_rendered MODULE [WARNING]
heard_as_rendered() {
  local module=$1 warning=${2:-} name
  name=$(basename "$module")
  "$dunes" song "$module" -o "$work/$name.wav" 2>/dev/null || { fail "$name: dunes song failed"; return; }
  said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" timeout 60 "$dunes" play "$module" \
           </dev/null 2>&1 >"$work/$name.out"); status=$?
  [ "$status" = 0 ] || { fail "$name: status $status ($said)"; return; }
  [ ! -s "$work/$name.out" ] || fail "$name: a status line without a terminal: $(cat "$work/$name.out")"
  if [ -n "$warning" ]; then
    [[ "$said" == *"dunes play: $module: warning: $warning"* ]] || fail "$name: said '$said', expected '$warning'"
  fi
  # The device writes silence before the song starts: both are aligned on
  # their first sound, then the whole WAV must follow in the disk file.
  python3 - "$work/$name.wav" "$work/$name.raw" <<'PY' || fail "$name: the sound differs from dunes song's"
import sys
wav = open(sys.argv[1], 'rb').read()[44:]
raw = open(sys.argv[2], 'rb').read()
def first_sound(b):
    for i in range(0, len(b) - 3, 4):
        if b[i:i + 4] != b'\0\0\0\0':
            return i
    sys.exit('silence')
w, r = first_sound(wav), first_sound(raw)
n = len(wav) - w
if len(raw) - r < n:
    sys.exit(f'{len(raw) - r} bytes heard, {n} rendered')
if raw[r:r + n] != wav[w:]:
    first = next(i for i in range(n) if raw[r + i] != wav[w + i])
    sys.exit(f'first difference at byte {first} of {n}')
PY
}

heard_as_rendered "$seeds/two_channels.xm"
heard_as_rendered "$fixtures/cut-sample.xm" "instrument 2, sample 1 is cut short: 700 of 2000 frames kept"

# Refused: the reason and status 1; the next file still plays.
said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout 60 "$dunes" play "$0" "$seeds/minimal.xm" \
         </dev/null 2>&1 >/dev/null); status=$?
[ "$status" = 1 ] || fail "a non-module: status $status"
[[ "$said" == *"dunes play: $0: not an XM module"* ]] || fail "a non-module: said '$said'"
said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$dunes" play --strict "$fixtures/cut-pattern.xm" \
         </dev/null 2>&1 >/dev/null); status=$?
[ "$status" = 1 ] && [[ "$said" == *"pattern 1 is cut short by the end of the file"* ]] ||
  fail "--strict on a cut pattern: status $status, said '$said'"
said=$("$dunes" play </dev/null 2>&1); status=$?
[ "$status" = 2 ] && [[ "$said" == "dunes play: no module to play: give one or more FILE" ]] ||
  fail "no file: status $status, said '$said'"
said=$(SDL_AUDIODRIVER=no-such-driver "$dunes" play "$seeds/minimal.xm" </dev/null 2>&1); status=$?
[ "$status" = 1 ] && [[ "$said" == "dunes play: no sound output opens"* ]] ||
  fail "no sound output: status $status, said '$said'"

[ "$failures" = 0 ] && echo "dunes play sounds as dunes song renders"
exit $(( failures > 0 ))
