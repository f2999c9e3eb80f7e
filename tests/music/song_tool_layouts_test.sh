#!/usr/bin/env bash
# dunes song on modules in the layouts other trackers write: each renders,
# the older layouts exactly as their 1.04 twin, an instrument with more
# samples than the show's player holds with all of them; damaged modules are
# refused with their reason and leave nothing behind; modules cut short play
# what they hold, with a warning per repair, unless --strict refuses them.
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

# refused NAME REASON [OPTION]: exit 1, the reason on stderr, no WAV.
refused() {
  local name=$1 reason=$2
  said=$("$dunes" song ${3:-} "$fixtures/$name" -o "$work/refused.wav" 2>&1 >/dev/null); status=$?
  [ "$status" = 1 ] || fail "$name: status $status, expected 1 ($said)"
  [[ "$said" == *"$reason"* ]] || fail "$name: said '$said', expected '$reason'"
  [ ! -e "$work/refused.wav" ] || fail "$name: left a WAV behind"
}

refused damaged-instrument-header.xm "instrument 1's header of 100 bytes is too small for its fields"
refused damaged-order-count.xm "the order list has 3 entries but the song header holds 2" --strict
refused damaged-cut-pattern.xm "pattern 1 is cut short by the end of the file" --strict
refused cut-pattern.xm "pattern 1 is cut short by the end of the file" --strict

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

[ "$failures" = 0 ] && echo "all layouts as expected"
exit $(( failures > 0 ))
