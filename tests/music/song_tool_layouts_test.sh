#!/usr/bin/env bash
# dunes song on modules in the layouts other trackers write: each renders,
# the older layouts exactly as their 1.04 twin, an instrument with more
# samples than the show's player holds with all of them; damaged modules are
# refused with their reason and leave nothing behind; modules cut short play
# what they hold, with a warning per repair, unless --strict refuses them;
# repairs that nobody hears are made without a word.
set -u
dunes=$1
fixtures=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# renders NAME [WARNING]: exit 0, a WAV that is not silence, and on stderr
# the warning (or nothing).
renders() {
  local name=$1 warning=${2:-}
  said=$("$dunes" song "$fixtures/$name" -o "$work/$name.wav" 2>&1 >/dev/null); status=$?
  [ "$status" = 0 ] || { fail "$name: status $status ($said)"; return; }
  if [ -n "$warning" ]; then
    [[ "$said" == *"$fixtures/$name: warning: $warning"* ]] || fail "$name: said '$said', expected '$warning'"
  else
    [ -z "$said" ] || fail "$name: said '$said', expected nothing"
  fi
  [ "$(tail -c +45 "$work/$name.wav" | tr -d '\0' | wc -c)" -gt 0 ] || fail "$name: silence"
}

renders layout-1.04.xm
renders layout-1.03.xm
renders layout-1.02.xm
renders adpcm.xm
renders adpcm-1.02.xm
renders oversized-instrument.xm
cmp -s "$work/layout-1.02.xm.wav" "$work/layout-1.04.xm.wav" || fail "1.02 and 1.04 render differently"
cmp -s "$work/layout-1.03.xm.wav" "$work/layout-1.04.xm.wav" || fail "1.03 and 1.04 render differently"

# refused NAME REASON: exit 1, the reason on stderr, no WAV.
refused() {
  local name=$1 reason=$2
  said=$("$dunes" song "$fixtures/$name" -o "$work/refused.wav" 2>&1 >/dev/null); status=$?
  [ "$status" = 1 ] || fail "$name: status $status, expected 1 ($said)"
  [[ "$said" == *"$reason"* ]] || fail "$name: said '$said', expected '$reason'"
  [ ! -e "$work/refused.wav" ] || fail "$name: left a WAV behind"
}

refused cut-in-header.xm "the file ends inside its header, at byte 61"

# strict_refused NAME REPAIR: --strict refuses a module that would need a
# repair (exit 2), naming the repair its warning would tell; no WAV.
strict_refused() {
  local name=$1 repair=$2
  said=$("$dunes" song --strict "$fixtures/$name" -o "$work/refused.wav" 2>&1 >/dev/null); status=$?
  [ "$status" = 2 ] || fail "$name --strict: status $status, expected 2 ($said)"
  [ "$said" = "dunes song: $fixtures/$name: $repair (--strict refuses a module that needs repair)" ] ||
    fail "$name --strict: said '$said', expected '$repair'"
  [ ! -e "$work/refused.wav" ] || fail "$name --strict: left a WAV behind"
}
strict_refused damaged-order-count.xm "the order list has 3 entries but the song header holds 2: those play"
strict_refused damaged-cut-pattern.xm "pattern 1 is cut short: 3 of 6 rows kept"
strict_refused cut-pattern.xm "pattern 1 is cut short: 5 of 16 rows kept"
strict_refused cut-sample.xm "instrument 2, sample 1 is cut short: 700 of 2000 frames kept"
strict_refused damaged-instrument-header.xm \
  "instrument 1's header of 100 bytes holds only part of its fields: the rest are taken as 0"

# Cut short or with a header no tracker writes, by default: exit 0, a whole WAV, each repair one line naming the module.
salvaged() {
  local name=$1 first=$2 lines=$3
  said=$("$dunes" song "$fixtures/$name" -o "$work/$name.wav" 2>&1 >/dev/null); status=$?
  [ "$status" = 0 ] || { fail "$name: status $status ($said)"; return; }
  [ "$(printf '%s\n' "$said" | head -n 1)" = "dunes song: $fixtures/$name: warning: $first" ] ||
    fail "$name: said '$said', expected first '$first'"
  [ "$(printf '%s\n' "$said" | grep -c ": warning: ")" = "$lines" ] || fail "$name: said '$said', expected $lines lines"
  [ "$(stat -c %s "$work/$name.wav")" -gt 44 ] || fail "$name: no audio"
}
salvaged damaged-cut-pattern.xm "pattern 1 is cut short: 3 of 6 rows kept" 4
salvaged cut-pattern.xm "pattern 1 is cut short: 5 of 16 rows kept" 3
salvaged cut-sample.xm "instrument 2, sample 1 is cut short: 700 of 2000 frames kept" 3
salvaged damaged-order-count.xm "the order list has 3 entries but the song header holds 2: those play" 1
# Its sample header is read where the stated size ends, from the fields the
# writer put there anyway: the sample comes out long and cut, the next
# instrument lost in it.
salvaged damaged-instrument-header.xm \
  "instrument 1's header of 100 bytes holds only part of its fields: the rest are taken as 0" 3
# What nobody hears is repaired without a word, --strict or not.
renders unplayed-instruments.xm
renders cut-unplayed-sample.xm
"$dunes" song --strict "$fixtures/unplayed-instruments.xm" -o "$work/strict.wav" 2>/dev/null ||
  fail "unplayed-instruments.xm: --strict refused a module whose repair nobody hears"

# A loop that never ends: the first pass (rows 0-2, then 0-3, back at row 0
# in a state it has been in) and one line saying so; --seconds as long as asked.
said=$("$dunes" song "$fixtures/endless-loop.xm" -o "$work/endless.wav" --timeline "$work/endless.csv" 2>&1 >/dev/null)
status=$?
[ "$status" = 0 ] || fail "endless-loop.xm: status $status ($said)"
[ "$said" = "dunes song: $fixtures/endless-loop.xm: the song never ends (a loop plays for ever): its first pass, 0.42 s, is rendered" ] ||
  fail "endless-loop.xm: said '$said'"
rows=$(tail -n +2 "$work/endless.csv" | cut -d, -f2,3 | uniq | tr '\n' ' ')
[ "$rows" = "0,0 0,1 0,2 0,0 0,1 0,2 0,3 " ] || fail "endless-loop.xm: rows $rows"
"$dunes" song "$fixtures/endless-loop.xm" --seconds 10 -o "$work/endless.wav" --timeline "$work/endless.csv" 2>/dev/null ||
  fail "--seconds 10: refused"
[ "$(($(wc -l <"$work/endless.csv") - 1))" = 500 ] || fail "endless-loop.xm --seconds 10: not 500 blocks"

[ "$failures" = 0 ] && echo "all layouts as expected"
exit $(( failures > 0 ))
