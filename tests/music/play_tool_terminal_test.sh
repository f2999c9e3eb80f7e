#!/usr/bin/env bash
# dunes play on a terminal, a tmux pane of its own read back with
# capture-pane: one status line (title, order/row and pattern, time played
# and the song's length, volume, a meter per channel), the keys (volume,
# orders, pause, next and previous file, quit), and the terminal as it was
# after q, Ctrl-C (SIGINT) and SIGTERM, with their exit statuses.
#   play_tool_terminal_test.sh DUNES LAYOUT_FIXTURES_DIR SEED_DIR
set -u
dunes=$1
fixtures=$2
seeds=$3
work=$(mktemp -d)
sock=$work/tmux.sock
t() { tmux -S "$sock" "$@"; }
trap 't kill-server 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

screen() { t capture-pane -p -t play; }
status_line() { screen | grep -E '^(>|\|\|) ' | tail -n 1; }
# wait_for PATTERN: the status line matches it within 15 s.
wait_for() {
  for _ in $(seq 150); do
    [[ "$(status_line)" =~ $1 ]] && return 0
    sleep 0.1
  done
  fail "waited for '$1'; the screen:"; screen
  return 1
}
# finished: the command line's exit status, once written.
finished() {
  for _ in $(seq 150); do
    [ -s "$work/status" ] && { cat "$work/status"; return; }
    sleep 0.1
  done
  echo "still running"
}
# play ARGS...: types the command line into the pane's shell, which notes
# the terminal settings before and after it and its exit status.
play() {
  rm -f "$work/status" "$work/before" "$work/after"
  local line="clear; stty -g > $work/before; $dunes play $* 2>$work/stderr; s=\$?; stty -g > $work/after"
  t send-keys -t play "$line; echo \$s > $work/status" Enter
}
restored() { cmp -s "$work/before" "$work/after" || fail "$1: the terminal was left changed"; }

t new-session -d -s play -x 160 -y 12 "env -i PATH=$PATH HOME=$work TERM=xterm SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null bash --norc --noprofile"
cut="$fixtures/cut-sample.xm"
two="$seeds/two_channels.xm"

play --loop "$cut" "$two"
if wait_for '^>  cut-sample\.xm  order 0/2  pattern 0  row [0-9]{2}  0:0[0-2] / 0:02  volume 100%  \[..\]$'; then
  [ "$(screen | grep -c 'order ')" = 1 ] || fail "more than one status line: $(screen)"
  grep -q "warning: instrument 2, sample 1 is cut short" "$work/stderr" || fail "no warning: $(cat "$work/stderr")"
  t send-keys -t play -- -
  wait_for 'volume 90%'
  t send-keys -t play + +
  wait_for 'volume 100%'
  t send-keys -t play Right
  wait_for 'order [12]/2'
  t send-keys -t play Left Left Left
  wait_for 'order 0/2'
  wait_for '\[([^ ].|.[^ ])\]$' # a note sounds every few rows
  t send-keys -t play Space
  wait_for '^\|\| .*\[  \]$'
  paused=$(status_line); sleep 1
  [ "$(status_line)" = "$paused" ] || fail "moved on while paused: '$paused' then '$(status_line)'"
  t send-keys -t play Space
  wait_for '^> '
  t send-keys -t play n
  wait_for '^>  test song  order 0/'
  t send-keys -t play p
  wait_for '^>  cut-sample\.xm'
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "q: exit status $(finished)"
  restored q
fi

# Ctrl-C ends it as SIGINT does, with the terminal put back.
play --loop "$two"
if wait_for 'test song'; then
  t send-keys -t play C-c
  [ "$(finished)" = 130 ] || fail "Ctrl-C: exit status $(finished)"
  restored Ctrl-C
fi

# SIGTERM, sent to the player itself (the shell's one child).
play --loop "$two"
if wait_for 'test song'; then
  player=$(pgrep -P "$(t display -p -t play '#{pane_pid}')")
  [ -n "$player" ] && kill -TERM "$player"
  [ "$(finished)" = 143 ] || fail "SIGTERM: exit status $(finished)"
  restored SIGTERM
fi

# Not looping: each file once through, then back at the shell on a new line.
play "$two" "$two"
[ "$(finished)" = 0 ] || fail "two files once: exit status $(finished)"
restored "two files once"

[ "$failures" = 0 ] && echo "the status line and keys as expected"
exit $(( failures > 0 ))
