#!/usr/bin/env bash
# dunes song on modules in the layouts other trackers write: each renders,
# the older layouts exactly as their 1.04 twin, an instrument with more
# samples than the player holds with a warning; damaged modules are refused
# with their reason and leave nothing behind.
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
renders oversized-instrument.xm "instrument 1 declares 23 samples; the player holds 16: samples 17 to 23 are skipped"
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

refused damaged-instrument-header.xm "instrument 1's header of 100 bytes is too small for its fields"
refused damaged-order-count.xm "the order list has 3 entries but the song header holds 2"
refused damaged-cut-pattern.xm "pattern 1 is cut short by the end of the file"

[ "$failures" = 0 ] && echo "all layouts as expected"
exit $(( failures > 0 ))
