#!/usr/bin/env bash
# dunes play on a terminal, a tmux pane of its own read back with
# capture-pane: one status line (title, order/row and pattern, time played
# and the song's length, speed and tempo, volume, loop, a meter per
# channel), every key (volume, mute, seeks by time and by order, start,
# pause, channels off and alone, loop, the module's words, next and previous
# file, quit); the terminal as it was after q, Ctrl-C, Ctrl-\ (SIGQUIT),
# SIGTERM and SIGHUP, with their exit statuses, and across Ctrl-Z and fg;
# the status line at 40 columns and after a resize; the terminal itself
# used with standard output redirected; a hangup under nohup ignored.
#   play_tool_terminal_test.sh DUNES LAYOUT_FIXTURES_DIR SEED_DIR
set -u
dunes=$(realpath "$1")
fixtures=$(realpath "$2")
seeds=$(realpath "$3")
work=$(mktemp -d)
sock=$work/tmux.sock
t() { tmux -S "$sock" "$@"; }
trap 't kill-server 2>/dev/null; sleep 0.3; rm -rf "$work"' EXIT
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
# the terminal settings (all of them, as stty -a says them) before and after
# it and its exit status.
play() {
  rm -f "$work/status" "$work/before" "$work/after"
  # A subshell: on Ctrl-Z the shell goes on with what follows a stopped
  # command, but not within a stopped subshell. It outlives the keyboard's
  # signals (a trap, which the player does not inherit, as it would an
  # ignored signal).
  local line="clear; (trap : INT QUIT; stty -a > $work/before; $dunes play $* 2>$work/stderr; s=\$?; stty -a > $work/after"
  t send-keys -t play "$line; echo \$s > $work/status)" Enter
}
restored() { cmp -s "$work/before" "$work/after" || fail "$1: the terminal was left changed: $(diff "$work/before" "$work/after")"; }
# The player the pane's shell runs, itself or in a subshell (not another
# test's, from the same program).
player_pid() {
  local shell child
  shell=$(t display -p -t play '#{pane_pid}')
  for child in $(pgrep -P "$shell"); do
    pgrep -P "$child" -f "^$dunes play" || pgrep -f "^$dunes play" | grep -x "$child"
  done | head -n 1
}
seconds_shown() { # the time played on the status line, in seconds
  [[ "$(status_line)" =~ ([0-9]+):([0-9]{2})\ /\  ]] && echo $((10#${BASH_REMATCH[1]} * 60 + 10#${BASH_REMATCH[2]}))
}

t new-session -d -s play -x 160 -y 14 "env -i PATH=$PATH HOME=$work TERM=xterm SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null bash --norc --noprofile"
cut="$fixtures/cut-sample.xm"
two="$seeds/two_channels.xm"
long="$work/long.xm"
"$dunes" song --export-xm "$long" || fail "no long module"

play --loop "$cut" "$two"
if wait_for '^>  cut-sample\.xm  order 0/2  pattern 0  row [0-9]{2}  0:0[0-2] / 0:02  speed 3  125 BPM  volume 100%  loop  \[..\]$'; then
  [ "$(screen | grep -c 'order ')" = 1 ] || fail "more than one status line: $(screen)"
  grep -q "warning: instrument 2, sample 1 is cut short" "$work/stderr" || fail "no warning: $(cat "$work/stderr")"
  t send-keys -t play -- -
  wait_for 'volume 90%'
  t send-keys -t play + +
  wait_for 'volume 110%'
  for _ in $(seq 12); do t send-keys -t play +; done
  wait_for 'volume 200%'
  for _ in $(seq 10); do t send-keys -t play -- -; done
  wait_for 'volume 100%'
  t send-keys -t play m
  wait_for '  muted  '
  t send-keys -t play M
  wait_for 'volume 100%'
  t send-keys -t play NPage
  wait_for 'order 1/2  pattern 1'
  t send-keys -t play PPage
  wait_for 'order 0/2  pattern 0'
  wait_for '\[([^ ].|.[^ ])\]$' # a note sounds every few rows
  t send-keys -t play 1
  wait_for '\[x.\]$'
  t send-keys -t play 2
  wait_for '\[xx\]$'
  t send-keys -t play 1 2 '!'
  wait_for '\[.x\]$'
  t send-keys -t play '@'
  wait_for '\[x.\]$'
  t send-keys -t play '@'
  wait_for '\[[^x][^x]\]$'
  t send-keys -t play 9 # a channel the song lacks: nothing
  sleep 0.3
  wait_for '\[[^x][^x]\]$'
  t send-keys -t play l
  wait_for 'volume 100%  \['
  t send-keys -t play l
  wait_for 'volume 100%  loop  \['
  t send-keys -t play i
  wait_for '^>  cut-sample'
  sleep 0.5
  screen | grep -q '^tracker: dunes$' || fail "i: no tracker line: $(screen)"
  screen | grep -q '^2 channels, 3 orders, 3 patterns, 3 instruments, 4 samples$' || fail "i: no counts: $(screen)"
  screen | grep -qE '^  2 +1$' || fail "i: no instrument lines: $(screen)"
  t send-keys -t play i
  sleep 0.5
  screen | grep -q '^tracker:' && fail "i again: the module's words stay: $(screen)"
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

# Seeks by time, paused so that the time shown is the moment sought: 3 x
# Right 15 s on, Up 30 s more, Down and Left back; Home the start.
play "$long"
if wait_for 'Over the dunes'; then
  # Its nine instruments do not fit the pane beside the five lines above
  # them: Down and Up scroll them while shown.
  t send-keys -t play i
  sleep 0.5
  screen | grep -qE '^  1  kick +1 kick$' || fail "i: no first instrument: $(screen)"
  screen | grep -q 'major pad' && fail "i: all nine in a pane of 14 lines: $(screen)"
  t send-keys -t play Down Down Down
  sleep 0.5
  screen | grep -qE '^  9  major pad +1 major pad$' || fail "i, Down: no last instrument: $(screen)"
  screen | grep -q ' kick$' && fail "i, Down: the first instrument stays: $(screen)"
  t send-keys -t play Up Up Up i
  sleep 0.5
  screen | grep -q 'kick' && fail "i again: the instruments stay: $(screen)"
  t send-keys -t play Space Home
  wait_for '^\|\| .* 0:00 / '
  t send-keys -t play Right Right Right
  wait_for ' 0:15 / ' || fail "3 x Right: $(status_line)"
  t send-keys -t play Up
  wait_for ' 0:45 / '
  t send-keys -t play Down Left
  wait_for ' 0:10 / '
  t send-keys -t play End Space # a key it has not: nothing
  wait_for '^> '
  sleep 1.5
  [ "$(seconds_shown)" -ge 11 ] || fail "no time played after the seeks: $(status_line)"
  t send-keys -t play Left Left Left Left Left
  wait_for ' 0:0[0-9] / '
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "seeks: exit status $(finished)"
fi

# Ctrl-Z gives the shell back the terminal as it was and the cursor; fg
# takes it again, and the keys answer at once.
play --loop "$two"
if wait_for 'test song'; then
  t send-keys -t play C-z
  sleep 0.5
  t send-keys -t play "stty -a > $work/stopped; jobs > $work/jobs" Enter
  sleep 0.5
  cmp -s "$work/before" "$work/stopped" || fail "Ctrl-Z: the terminal was left changed: $(diff "$work/before" "$work/stopped")"
  grep -q Stopped "$work/jobs" || fail "Ctrl-Z: not stopped: $(cat "$work/jobs")"
  [ "$(t display -p -t play '#{cursor_flag}')" = 1 ] || fail "Ctrl-Z: the cursor is hidden"
  t send-keys -t play "fg" Enter
  wait_for 'test song'
  t send-keys -t play m
  wait_for '  muted  ' || fail "after fg the keys do not answer"
  [ "$(t display -p -t play '#{cursor_flag}')" = 0 ] || fail "fg: the cursor shows"
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "after fg, q: exit status $(finished)"
  restored "Ctrl-Z and fg"
fi

# Every other way out puts the terminal back, with its own status.
for way in C-c 'C-\' TERM HUP; do
  play --loop "$two"
  wait_for 'test song' || continue
  case $way in
  C-*) t send-keys -t play "$way"; want=$([ "$way" = C-c ] && echo 130 || echo 131) ;;
  *) kill -"$way" "$(player_pid)"; want=$((128 + $(kill -l "$way"))) ;;
  esac
  [ "$(finished)" = "$want" ] || fail "$way: exit status $(finished), not $want"
  restored "$way"
done

# At 40 columns the time stays; a resize leaves no wrapped leftovers.
play --loop "$two"
if wait_for 'test song.*\]$'; then
  t resize-window -t play -x 40
  sleep 0.8
  line=$(status_line)
  [[ "$line" =~ \ 0:[0-9]{2}\ /\ 0:0[0-9]$ ]] || fail "40 columns: no time on '$line'"
  [ "${#line}" -lt 40 ] || fail "40 columns: a line of ${#line}"
  [ "$(screen | grep -c .)" = 1 ] || fail "40 columns: leftovers: $(screen)"
  t resize-window -t play -x 160
  wait_for 'volume 100%  loop  \[..\]$'
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "resized, q: exit status $(finished)"
  restored "resize"
fi

# Standard output redirected: the status and the keys through the terminal
# itself, nothing in the file. Under nohup (which redirects it too) a
# hangup leaves it playing.
rm -f "$work/nohup.out"
t send-keys -t play "cd $work" Enter
play --loop "$two" ">$work/out.txt"
if wait_for 'test song'; then
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "redirected, q: exit status $(finished)"
  [ ! -s "$work/out.txt" ] || fail "redirected: written to the file: $(cat "$work/out.txt")"
fi
rm -f "$work/status"
t send-keys -t play "clear; nohup $dunes play --loop $two; echo \$? > $work/status" Enter
if wait_for 'test song'; then
  kill -HUP "$(player_pid)"
  before=$(seconds_shown)
  sleep 2
  [ -n "$(player_pid)" ] && [ "$(seconds_shown)" -gt "$before" ] || fail "nohup: a hangup ended it: $(screen)"
  t send-keys -t play q
  [ "$(finished)" = 0 ] || fail "nohup, q: exit status $(finished)"
fi

# Not looping: each file once through, then back at the shell on a new line.
play "$two" "$two"
[ "$(finished)" = 0 ] || fail "two files once: exit status $(finished)"
restored "two files once"

[ "$failures" = 0 ] && echo "the status line and keys as expected"
exit $(( failures > 0 ))
