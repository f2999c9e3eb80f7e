#!/usr/bin/env bash
# dunes play's keys cannot drift apart where they are listed: the rows of
# `dunes play --help` (from the player's own table), of dunes(6) and of
# docs/tools.md are the same keys with the same words, in the same order.
# Usage: play_keys_test.sh DUNES dunes.6.in tools.md
set -u
dunes=$1
page=$2
doc=$3
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# "KEYS|DOES" a line, from each.
from_help=$("$dunes" play --help | awk '/^keys:$/ { on = 1; next } on && /^$/ { exit } on' |
  sed -E 's/^  //; s/ {2,}/|/')
from_page=$(awk '/^\.\\" KEYS/ { on = 1; next } /^\.\\" END KEYS/ { on = 0 } on' "$page" |
  awk '/^\.TP/ { getline k; getline d; sub(/^\.B /, "", k); print k "|" d }' | sed 's/\\-/-/g')
from_doc=$(awk '/^<!-- KEYS/ { on = 1; next } /^<!-- END KEYS/ { on = 0 } on' "$doc" |
  grep -vE '^\| key \| does \|$|^\|---' | sed -E 's/^\| //; s/ \|$//; s/ \| /|/')

[ "$(wc -l <<<"$from_help")" -ge 10 ] || fail "dunes play --help lists few keys: $from_help"
diff <(echo "$from_help") <(echo "$from_page") >/dev/null ||
  fail "dunes(6) lists other keys than --help:"$'\n'"$(diff <(echo "$from_help") <(echo "$from_page"))"
diff <(echo "$from_help") <(echo "$from_doc") >/dev/null ||
  fail "docs/tools.md lists other keys than --help:"$'\n'"$(diff <(echo "$from_help") <(echo "$from_doc"))"
[ $failures = 0 ] && echo "the keys are listed alike in --help, dunes(6) and docs/tools.md"
exit $((failures > 0))
