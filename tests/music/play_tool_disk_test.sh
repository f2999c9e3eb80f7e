#!/usr/bin/env bash
# dunes play through SDL's disk audio driver: what reaches the sound output
# is, sample for sample, what dunes song writes to its WAV (a module that
# outlasts the output ring, and one cut short that plays with its warning),
# from --from's moment on, and after each seek from the moment sought;
# without a terminal (setsid: none to open) it just plays and ends; a bad
# file is refused with its reason, and a bad command line with the usage
# status.
#   play_tool_disk_test.sh DUNES LAYOUT_FIXTURES_DIR SEED_DIR
set -u
dunes=$(realpath "$1")
fixtures=$2
seeds=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
rate=${DUNES_OUTPUT_RATE:-44000}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# heard_as_rendered MODULE [WARNING]
heard_as_rendered() {
  local module=$1 warning=${2:-} name
  name=$(basename "$module")
  "$dunes" song "$module" -o "$work/$name.wav" 2>/dev/null || { fail "$name: dunes song failed"; return; }
  said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/$name.raw" timeout 60 setsid -w "$dunes" play "$module" \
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

# --from T: what is heard is dunes song's WAV from T on (T on a block).
long=$work/long.xm
"$dunes" song --export-xm "$long" && "$dunes" song "$long" -o "$work/long.wav" --timeline "$work/long.csv" ||
  fail "the long module"
said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$work/from.raw" timeout 60 setsid -w "$dunes" play --from 110 "$long" \
         </dev/null 2>&1 >/dev/null) || fail "--from 110: $said"
python3 - "$work/long.wav" "$work/from.raw" $((110 * rate)) <<'PY' || fail "--from 110: the sound differs from dunes song's"
import sys
wav = open(sys.argv[1], 'rb').read()[44 + 4 * int(sys.argv[3]):]
raw = open(sys.argv[2], 'rb').read()
def first_sound(b):
    return next(i for i in range(0, len(b) - 3, 4) if b[i:i + 4] != b'\0\0\0\0')
w, r = first_sound(wav), first_sound(raw)
if raw[r:r + len(wav) - w] != wav[w:]:
    sys.exit('differs')
PY

# Seeks on a terminal (a tmux pane), heard through the disk driver: the
# sound is made of pieces of dunes song's WAV, each sample for sample, and
# each piece after a key starts where the key sends it: 5 s, 30 s on or
# back from where the one before was left, the start, the next order's.
sock=$work/tmux.sock
if ! command -v tmux >/dev/null; then
  echo "no tmux: the seeks are not heard"
else
  tmux -S "$sock" new-session -d -s seek -x 160 -y 10 \
    "env -i PATH=$PATH HOME=$work TERM=xterm SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/seek.raw $dunes play $long"
  keys=(Right Right Right Up Down Left Home NPage)
  sleep 3
  for key in "${keys[@]}"; do
    tmux -S "$sock" send-keys -t seek "$key"
    sleep 1.5
  done
  tmux -S "$sock" send-keys -t seek q
  sleep 1
  tmux -S "$sock" kill-server 2>/dev/null
  order1=$(awk -F, '$2 == 1 { print $1; exit }' "$work/long.csv")
  python3 - "$work/long.wav" "$work/seek.raw" "$rate" "$order1" <<'PY' || fail "seeks: the sound is not dunes song's from each moment sought"
import sys
wav = open(sys.argv[1], 'rb').read()[44:]
raw = open(sys.argv[2], 'rb').read()
rate, order1_block = int(sys.argv[3]), int(sys.argv[4])
# Where each key sends the song: (seconds from the piece before's end, or None) or a frame of its own.
expected = [(5, None), (5, None), (5, None), (30, None), (-30, None), (-5, None), (None, 0), (None, order1_block * 880)]
def skip_zeros(b, i):
    while i + 4 <= len(b) and b[i:i + 4] == b'\0\0\0\0':
        i += 4
    return i
pieces = []  # (wav start, wav end) in frames
r = skip_zeros(raw, 0)
window = 4 * rate // 2
while r + window <= len(raw):
    w = wav.find(raw[r:r + window])
    while w >= 0 and w % 4:
        w = wav.find(raw[r:r + window], w + 1)
    if w < 0:
        sys.exit(f'the sound at frame {r // 4} of the output is nowhere in the WAV')
    n = window
    step = 4096
    while r + n < len(raw) and w + n < len(wav) and raw[r + n:r + n + step] == wav[w + n:w + n + step]:
        n += step
    while r + n < len(raw) and w + n < len(wav) and raw[r + n] == wav[w + n]:
        n += 1
    n -= n % 4
    pieces.append((w // 4, (w + n) // 4))
    r = skip_zeros(raw, r + n)
print('pieces (s):', [(round(a / rate, 2), round(b / rate, 2)) for a, b in pieces])
if len(pieces) != len(expected) + 1:
    sys.exit(f'{len(pieces)} pieces for {len(expected)} keys')
for k, (by, at) in enumerate(expected):
    start = pieces[k + 1][0]
    if at is not None:
        # The first sound of a piece from a block may lie after silence.
        if not (at <= start <= at + skip_zeros(wav, 4 * at) // 4 - at + 880):
            sys.exit(f'key {k + 1}: heard from {start / rate:.3f} s, sought {at / rate:.3f} s')
        continue
    # The piece before was left where the card had taken it, up to a piece
    # of the card's (8192 frames) past what was audible when the key came.
    moved = (start - pieces[k][1]) / rate
    if not (by - 0.5 <= moved <= by + 0.05):
        sys.exit(f'key {k + 1}: moved {moved:.3f} s, not {by} s')
PY
fi

# Refused: the reason and status 1; the next file still plays.
said=$(SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null timeout 60 setsid -w "$dunes" play "$0" "$seeds/minimal.xm" \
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
