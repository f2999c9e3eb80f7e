#!/usr/bin/env bash
# dunes song on a small module that jumps back and breaks off a pattern: it
# says nothing, and the WAV and the timeline agree with each other and with
# the module's playing order.
set -u
dunes=$1
module=$2
rate=${DUNES_OUTPUT_RATE:?the output rate comes from ctest (DUNES_OUTPUT_RATE)}
block=$((rate / 50))
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

said=$("$dunes" song "$module" -o "$work/out.wav" --timeline "$work/out.csv" 2>&1); status=$?
[ "$status" = 0 ] || fail "status $status ($said)"
[ -z "$said" ] || fail "said '$said', expected nothing"

# The timeline: its header, then one row per 20 ms block, numbered from 0.
[ "$(head -1 "$work/out.csv")" = "block,order,row" ] || fail "timeline header: $(head -1 "$work/out.csv")"
blocks=$(($(wc -l <"$work/out.csv") - 1))
[ "$blocks" = 42 ] || fail "$blocks blocks, expected 42 (the module once through)"
[ "$(tail -n +2 "$work/out.csv" | cut -d, -f1 | tr '\n' ' ')" = "$(seq -s ' ' 0 $((blocks - 1))) " ] ||
  fail "blocks not numbered 0 to $((blocks - 1))"
# Rows 0-3 twice, then on to row 7, from which order 1 starts at row 2.
positions=$(tail -n +2 "$work/out.csv" | cut -d, -f2,3 | uniq | tr '\n' ' ')
[ "$positions" = "0,0 0,1 0,2 0,3 0,0 0,1 0,2 0,3 0,4 0,5 0,6 0,7 1,2 1,3 " ] || fail "positions: $positions"

# The WAV: the output rate, stereo, 16 bits, 20 ms blocks, not silence.
le32() { printf '%08x' "$1" | sed 's/\(..\)\(..\)\(..\)\(..\)/\4\3\2\1/'; }
header=$(od -A n -t x1 -N 44 "$work/out.wav" | tr -d ' \n')
expected="52494646$(le32 $((36 + blocks * block * 4)))57415645666d74201000000001000200"
expected+="$(le32 "$rate")$(le32 $((rate * 4)))0400100064617461$(le32 $((blocks * block * 4)))"
[ "$header" = "$expected" ] || fail "WAV header $header, expected $expected"
[ "$(stat -c %s "$work/out.wav")" = $((44 + blocks * block * 4)) ] || fail "WAV size $(stat -c %s "$work/out.wav")"
[ "$(tail -c +45 "$work/out.wav" | tr -d '\0' | wc -c)" -gt 1000 ] || fail "silence"

[ "$failures" = 0 ] && echo "the module renders as expected"
