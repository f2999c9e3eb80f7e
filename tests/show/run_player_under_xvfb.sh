#!/usr/bin/env bash
# The show as a player, driven by hand (xdotool) on a virtual X server, one
# case at a time:
#   run_player_under_xvfb.sh SHOW CASE OUT [DUNES]
# The time is read from F12's read-out in the window title ("0:47 / 1:56").
# burst       paused at 0:00, seven quick Page Downs (40 ms apart) land on
#             the last scene's start; two more go on to the show's last
#             moment and stay there, never back to the scene's start
# held        paused at 0:00, Right held down: one 5 s seek per key-down X
#             delivers (the press and each auto-repeat, counted by xev on
#             the show's window)
# escape      playing, with the mouse moving over the window all the while:
#             Esc ends the show at the next frame, within a second (the time
#             is printed; 0.25 s on an idle machine). A frame of llvmpipe on a
#             machine busy building takes up to half a second, so the test
#             allows two; a show that takes one event a pass never ends.
# bar         paused at 20 s: a key brings the bar up over the picture, and
#             5 s later it is gone, the picture then `dunes frame` at 20 s
#             (DUNES needed)
# click       paused at 0:00: a click at half the bar's width lands near half
#             the show; the wheel goes 5 s on and back; once the bar has
#             faded, a click where it lies only brings it up, and the next
#             one at three quarters of its width lands there
# fullscreen  a 640x480 window on a 1024x768 screen: f makes it cover the
#             screen, f again a 640x480 window; a double click the same
# rests       paused, with nothing happening, the show draws next to no
#             frames: once the bar F12 brought up has faded, it takes at
#             most 0.25 s of processor time in 5 s (a frame costs some
#             40 ms of a software renderer; one drawing the held frame
#             non-stop takes seconds)
# Every case ends the show with Esc and expects status 0; screenshots and
# stderr are left in OUT. The show's facts (its end, the scenes' starts)
# come from the environment (ctest sets them).
set -u
show=$1
case_name=$2
out=$3
dunes=${4:-}
rm -rf "$out"
mkdir -p "$out"
: "${DUNES_SHOW_END_SECONDS:?the facts come from ctest}" "${DUNES_SCENE_FIRST_SECONDS:?}"
screen=640x480
[ "$case_name" = fullscreen ] && screen=1024x768
if [ "$case_name" = bar ]; then
    "$dunes" frame --time 20 -o "$out/expected.png" 2>/dev/null || { echo "dunes frame failed" >&2; exit 1; }
fi

exec "$(dirname "$0")/../support/on_virtual_display.sh" "$screen" bash -c '
show=$1; case_name=$2; out=$3
pid=""
fail() { echo "$case_name: $*" >&2; [ -n "$pid" ] && kill $pid 2>/dev/null; exit 1; }
now() { date +%s.%N; }
colours() { convert "$1" -format "%k" info:; }
# The whole seconds of a time, as M:SS.
clock() { awk -v s="$1" "BEGIN { s = int(s); printf \"%d:%02d\", s / 60, s % 60 }"; }
# shown: the time the title shows now, as M:SS.
shown() { xdotool getwindowname "$window" | grep -oE "[0-9]+:[0-9]{2} / " | head -1 | cut -d" " -f1; }
# shows_time M:SS: the title comes to show it within 10 s.
shows_time() {
    for _ in $(seq 1 100); do
        [ "$(shown)" = "$1" ] && return 0
        sleep 0.1
    done
    fail "the title shows $(shown), not $1: $(xdotool getwindowname "$window")"
}

# start ARGS...: the show in a window with ARGS, its first frame shown.
start() {
    "$show" --window "$@" 2>"$out/stderr" & pid=$!
    window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name "Over the dunes" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 $pid 2>/dev/null || fail "the show ended before its window opened: $(cat "$out/stderr")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window within 30 s"
    for _ in $(seq 1 240); do
        import -window root "$out/first.png"
        [ "$(colours "$out/first.png")" -gt 64 ] && return 0
        kill -0 $pid 2>/dev/null || fail "the show ended during the loading bar"
        sleep 0.25
    done
    fail "no frame of the show within 60 s"
}
# ends: Esc; the show must leave with status 0.
ends() {
    xdotool key Escape
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null && fail "the show did not end on Esc"
    wait $pid || fail "the show exited with status $?"
    pid=""
}
last_scene=$(echo $DUNES_SCENE_FIRST_SECONDS | awk "{ print \$NF }")
length=$(clock "$DUNES_SHOW_END_SECONDS")

case $case_name in
burst)
    start --paused
    xdotool key F12
    shows_time 0:00
    xdotool key --delay 40 Next Next Next Next Next Next Next
    shows_time "$(clock "$last_scene")"
    xdotool key --delay 40 Next Next
    shows_time "$length"
    sleep 1
    [ "$(shown)" = "$length" ] || fail "Page Down in the last scene went back to $(shown)"
    ;;
held)
    start --paused
    xdotool key F12
    shows_time 0:00
    xev -id "$window" -event keyboard >"$out/xev.txt" & xev=$!
    sleep 0.5
    xdotool keydown Right; sleep 1.2; xdotool keyup Right
    sleep 0.5
    kill $xev
    presses=$(grep -c "^KeyPress.*" "$out/xev.txt")
    rights=$(grep -A2 "^KeyPress" "$out/xev.txt" | grep -c "(keysym 0xff53, Right)")
    echo "Right held 1.2 s: $rights key-downs delivered (of $presses)"
    [ "$rights" -ge 2 ] || fail "no auto-repeat reached the window ($rights key-downs)"
    expected=$(awk -v n="$rights" -v end="$DUNES_SHOW_END_SECONDS" "BEGIN { t = 5 * n; if (t > end - 0.02) t = end - 0.02; print t }")
    shows_time "$(clock "$expected")"
    ;;
escape)
    start
    ( while :; do xdotool mousemove 100 100 mousemove 500 380; done ) 2>/dev/null & mover=$!
    sleep 2
    pressed=$(now)
    xdotool key Escape
    for _ in $(seq 1 200); do kill -0 $pid 2>/dev/null || break; sleep 0.02; done
    took=$(awk -v a="$pressed" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }")
    kill $mover; wait $mover 2>/dev/null
    kill -0 $pid 2>/dev/null && fail "the show still runs 4 s after Esc with the mouse moving"
    wait $pid || fail "the show exited with status $?"
    pid=""
    echo "Esc with the mouse moving: the show ended $took s after the key"
    awk -v t="$took" "BEGIN { exit !(t < 2.0) }" || fail "Esc took $took s to end the show"
    exit 0
    ;;
bar)
    start --paused --from 20
    import -window root "$out/before.png"
    xdotool key m key m
    for _ in $(seq 1 50); do
        import -window root "$out/bar.png"
        [ "$(compare -metric AE "$out/bar.png" "$out/before.png" null: 2>&1)" != 0 ] && break
        sleep 0.1
    done
    [ "$(compare -metric AE "$out/bar.png" "$out/before.png" null: 2>&1)" != 0 ] || fail "no bar came up"
    sleep 5
    import -window root "$out/after.png"
    db=$(compare -metric PSNR "$out/after.png" "$out/expected.png" null: 2>&1)
    echo "after the bar, against dunes frame at 20 s: $db dB"
    awk -v db="$db" "BEGIN { exit !(db == \"inf\" || db >= 30) }" || fail "the picture after the bar is not dunes frame ($db dB)"
    ;;
click)
    start --paused
    xdotool key F12
    shows_time 0:00
    # The track runs from 24 to 616 of the 640 x 480 picture, at 432 to 440.
    # The move brings the bar up (were it faded, a click alone would only do
    # that), as a hand does before it clicks.
    xdotool mousemove --window "$window" 320 436
    sleep 0.5
    xdotool click 1
    half=$(awk -v end="$DUNES_SHOW_END_SECONDS" "BEGIN { print end / 2 }")
    for _ in $(seq 1 100); do
        t=$(shown)
        seconds=$(echo "$t" | awk -F: "{ print \$1 * 60 + \$2 }")
        awk -v s="$seconds" -v h="$half" "BEGIN { exit !(s >= h - 2 && s <= h + 1) }" && break
        sleep 0.1
    done
    awk -v s="$seconds" -v h="$half" "BEGIN { exit !(s >= h - 2 && s <= h + 1) }" ||
        fail "a click at half the bar landed at $t, not near $(clock "$half")"
    echo "a click at half the bar: $t of $length"
    xdotool mousemove --window "$window" 320 200 click 4
    shows_time "$(clock "$((seconds + 5))")"
    xdotool click 5 click 5
    shows_time "$(clock "$((seconds - 5))")"
    # Where the bar lies while it is hidden, a click only brings it up; the
    # next one seeks.
    xdotool mousemove --window "$window" 468 436
    sleep 3.5
    import -window root "$out/hidden.png"
    xdotool click 1
    sleep 1
    import -window root "$out/woken.png"
    [ "$(shown)" = "$(clock "$((seconds - 5))")" ] || fail "a click on the hidden bar went to $(shown)"
    [ "$(compare -metric AE "$out/woken.png" "$out/hidden.png" null: 2>&1)" != 0 ] ||
        fail "a click on the hidden bar did not bring it up"
    xdotool click 1
    shows_time "$(clock "$(awk -v end="$DUNES_SHOW_END_SECONDS" "BEGIN { print end * 0.75 }")")"
    ;;
fullscreen)
    start --paused
    size() { xdotool getwindowgeometry "$window" | sed -n "s/^ *Geometry: //p"; }
    [ "$(size)" = 640x480 ] || fail "the window is $(size), not 640x480"
    xdotool key f
    for _ in $(seq 1 50); do [ "$(size)" = 1024x768 ] && break; sleep 0.1; done
    [ "$(size)" = 1024x768 ] || fail "f made the window $(size), not the screen"
    sleep 1
    import -window root "$out/fullscreen.png"
    xdotool key f
    for _ in $(seq 1 50); do [ "$(size)" = 640x480 ] && break; sleep 0.1; done
    [ "$(size)" = 640x480 ] || fail "f again made the window $(size), not 640x480"
    xdotool mousemove --window "$window" 320 200 click --repeat 2 --delay 80 1
    for _ in $(seq 1 50); do [ "$(size)" = 1024x768 ] && break; sleep 0.1; done
    [ "$(size)" = 1024x768 ] || fail "a double click made the window $(size), not the screen"
    ;;
rests)
    start --paused --from 30
    xdotool key F12
    # The key brings the bar up; once it has faded (2.5 s) nothing happens,
    # so a resting show takes next to no processor time. Its read-out is
    # the mean since the start, bar frames and all: said, not judged, as
    # it depends on how fast the machine drew them.
    sleep 3.5
    cpu_before=$(awk "{ print \$14 + \$15 }" /proc/$pid/stat)
    sleep 5
    cpu_after=$(awk "{ print \$14 + \$15 }" /proc/$pid/stat)
    ticks=$(getconf CLK_TCK)
    used=$(awk -v a="$cpu_before" -v b="$cpu_after" -v t="$ticks" "BEGIN { printf \"%.2f\", (b - a) / t }")
    rate=$(xdotool getwindowname "$window" | grep -oE "fps +[0-9.]+ " | grep -oE "[0-9.]+")
    echo "paused 5 s after the bar faded: $used s of processor time; the read-out says $rate frames a second since the start"
    # One frame of the show costs some 40 ms of a software renderer here: a
    # show drawing even two frames a second would take 0.4 s.
    awk -v u="$used" "BEGIN { exit !(u <= 0.25) }" || fail "a paused show took $used s of processor time in 5 s"
    ;;
*) fail "no such case" ;;
esac
ends
echo "$case_name: passed"
' _ "$show" "$case_name" "$out"
