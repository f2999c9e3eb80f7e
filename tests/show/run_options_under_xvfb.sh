#!/usr/bin/env bash
# The show's options at work on a virtual X server, one case at a time:
#   run_options_under_xvfb.sh DEMO CASE OUT
# window      --window on a 1280x1024 screen: a 640x480 window, the screen
#             left at 1280x1024, no question about the mode
# fullscreen-wide, fullscreen-tall
#             --fullscreen on a 1280x720 / 1280x1024 screen: the window covers
#             the screen, and the picture, drawn at that size, fills the largest 4:3 rectangle in
#             its middle, black bars beside or above and below it
# from        --from 30: scene 3 (a pale blue blob on an orange sky) within a
#             few seconds of the window opening, and never scene 1 before it
# mute        --mute opens no sound device: SDL's file-writing sound driver
#             writes nothing (and does write without --mute)
# silent      no sound device (ALSA with a configuration that cannot be
#             read): exactly one line on stderr, the show's own
# native      no screen option on a 1920x1080 screen: the window covers the
#             screen, the picture is 1440x1080 between bars and drawn at
#             that size (scene 8's caption: an edge rises within 3 pixels,
#             where a stretched 640x480 picture takes 6 or 7)
# resized     --window resized to 1000x600: the picture is redrawn at 800x600
#             in the middle of the window
# classic     --classic on a screen without a 640x480 mode and without the
#             box to ask about it: one line says so, and the show plays in
#             a window
# Every case ends the show with Esc and expects status 0. Screenshots and
# stderr are left in OUT.
set -u
demo=$1
case_name=$2
out=$3
rm -rf "$out"
mkdir -p "$out"

screen=640x480
case $case_name in
window | fullscreen-tall | classic) screen=1280x1024 ;;
fullscreen-wide) screen=1280x720 ;;
native) screen=1920x1080 ;;
resized) screen=1280x1024 ;;
esac

exec "$(dirname "$0")/../support/on_virtual_display.sh" "$screen" bash -c '
demo=$1; case_name=$2; out=$3; screen=$4
fail() { echo "$case_name: $*" >&2; exit 1; }
now() { date +%s.%N; }
since() { awk -v start="$1" -v now="$(now)" "BEGIN { printf \"%.1f\", now - start }"; }
colours() { convert "$1" -format "%k" info:; }
screen_size() { xdpyinfo | sed -n "s/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p"; }

pid=""
# start NAME ARGS...: runs the show with ARGS (environment from the caller),
# stderr to OUT/NAME.err; sets window and opened (the time its window showed).
start() {
    local name=$1; shift
    "$demo" "$@" 2>"$out/$name.err" & pid=$!
    opened=$(now)
    window=""
    for _ in $(seq 1 300); do
        window=$(xdotool search --onlyvisible --name "^Over the dunes" 2>/dev/null | head -1)
        [ -n "$window" ] && break
        kill -0 $pid 2>/dev/null || fail "the show ended before its window opened: $(cat "$out/$name.err")"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled \"Over the dunes\" within 30 s"
    opened=$(now)
}
# shows NAME: waits (at most 60 s) for the first frame of the show after the
# loading bar (grey on black: two colours, a few more where it is scaled);
# leaves it in OUT/NAME.png.
shows() {
    for _ in $(seq 1 240); do
        import -window root "$out/$1.png"
        [ "$(colours "$out/$1.png")" -gt 64 ] && return 0
        kill -0 $pid 2>/dev/null || fail "the show ended during the loading bar"
        sleep 0.25
    done
    fail "no frame of the show within 60 s of its window"
}
# ends: Esc held as a hand holds it; the show must leave with status 0.
ends() {
    xdotool keydown Escape; sleep 0.3; xdotool keyup Escape
    for _ in $(seq 1 300); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && { kill $pid; fail "the show did not end on Esc"; }
    local status=0
    wait $pid || status=$?
    [ "$status" -eq 0 ] || fail "the show ended with status $status"
}
geometry() { xdotool getwindowgeometry "$window" | sed -n "s/^ *Geometry: //p"; }

case $case_name in
window)
    start window --window
    [ "$(geometry)" = 640x480 ] || fail "the window is $(geometry), not 640x480"
    shows window
    [ "$(screen_size)" = 1280x1024 ] || fail "the screen changed to $(screen_size)"
    xdotool search --name "^ERROR$" >/dev/null 2>&1 && fail "a box asked about the display mode"
    ends
    ;;
fullscreen-wide | fullscreen-tall)
    if [ "$case_name" = fullscreen-wide ]; then picture=960x720+160+0; else picture=1280x960+0+32; fi
    start fullscreen --fullscreen --from 30
    [ "$(geometry)" = "$screen" ] || fail "the window is $(geometry), not the screen ($screen)"
    shows fullscreen
    [ "$(screen_size)" = "$screen" ] || fail "the screen changed to $(screen_size)"
    # Everything that is not black lies in the picture, and the picture
    # reaches its edges (scene 3 is bright to the border).
    drawn=$(convert "$out/fullscreen.png" -fuzz 4% -trim -format "%wx%h%X%Y" info:)
    [ "$drawn" = "$picture" ] || fail "the picture covers $drawn, not $picture"
    echo "picture at $drawn on a $screen screen"
    ends
    ;;
from)
    start from --window --from 30
    # Scene 1 is dark; scene 3 has its pale blue blob in the middle.
    seen=""
    for _ in $(seq 1 120); do
        import -window root "$out/from.png"
        if [ "$(colours "$out/from.png")" -gt 64 ]; then
            read -r r b <<<"$(convert "$out/from.png" -gravity center -crop 160x160+0+0 -resize 1x1\! -format "%[fx:int(255*r)] %[fx:int(255*b)]" info:)"
            [ "$b" -gt $((r + 20)) ] && [ "$b" -gt 100 ] || fail "the first frame after the loading bar is not scene 3 (centre red $r, blue $b; $out/from.png)"
            seen=$(since "$opened")
            break
        fi
        kill -0 $pid 2>/dev/null || fail "the show ended during the loading bar"
        sleep 0.25
    done
    [ -n "$seen" ] || fail "no frame of the show within 30 s of its window"
    echo "scene 3 showed $seen s after the window opened"
    ends
    ;;
mute)
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" start sound --window
    shows sound
    sleep 1
    ends
    [ -s "$out/sound.raw" ] || fail "without --mute the file-writing sound driver wrote nothing: the check cannot tell"
    rm -f "$out/sound.raw"
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$out/sound.raw" start mute --window --mute
    shows mute
    sleep 1
    ends
    [ -e "$out/sound.raw" ] && fail "with --mute a sound device was opened ($out/sound.raw)"
    grep -q "plays silently" "$out/mute.err" && fail "with --mute the show still says it plays silently"
    echo "--mute opened no sound device"
    ;;
silent)
    SDL_AUDIODRIVER=alsa ALSA_CONFIG_PATH=/nonexistent start silent --window
    shows silent
    ends
    expected="overthedunes: no sound device answered; the show plays silently"
    [ "$(cat "$out/silent.err")" = "$expected" ] || fail "stderr is not the one line \"$expected\": $(cat "$out/silent.err")"
    ;;
native)
    # The step-down would soon draw a smaller picture on a software renderer.
    start native --no-step-down --mute --from 111.6
    [ "$(geometry)" = "$screen" ] || fail "the window is $(geometry), not the screen ($screen)"
    # The grey title of scene 8, "quorvel 2003", drawn 2.25 times as large
    # as the show from x = 240: the left edge of its "l" (x = 334 in the
    # pixels of the show, 989 on the screen) on the row through its middle
    # (y = 294), from 5 pixels before it: the panel behind turns, and a
    # wider look would take its own shading for part of the edge. The rise
    # counts only the steep steps up to the top of the edge: the shading of the
    # panel before it climbs a few levels a pixel, more or less steeply
    # at the moment the screenshot happens to catch.
    # Screenshots until one shows the caption (the show lasts 5 s more).
    rise=""
    for _ in $(seq 1 60); do
        import -window root "$out/native.png"
        read -r rise step <<<"$(convert "$out/native.png" -crop 10x1+984+661 -colorspace gray -depth 8 txt:- |
            awk -F"[(,)]" "NR > 1 { v[n++] = \$3 + 0 }
                END { lo = 255; hi = 0; for (i = 0; i < n; i++) { if (v[i] < lo) lo = v[i]; if (v[i] > hi) hi = v[i] }
                      b = -1
                      for (i = 0; i < n; i++) if (b < 0 && (v[i] - lo) / (hi - lo + 0.001) >= 0.9) b = i
                      a = b; while (a > 0 && v[a] - v[a - 1] > 0.1 * (hi - lo)) a--
                      print b - a, hi - lo }")"
        [ "${step:-0}" -gt 120 ] && break
        rise=""
        kill -0 $pid 2>/dev/null || fail "the show ended before its title showed"
    done
    [ -n "$rise" ] || fail "no screenshot showed the title"
    echo "the edge of the caption rises over $rise pixels"
    [ "$rise" -ge 0 ] && [ "$rise" -le 3 ] || fail "the edge of the caption rises over $rise pixels, not 3 or fewer ($out/native.png)"
    ends
    ;;
resized)
    start resized --window --mute --from 30
    [ "$(geometry)" = 640x480 ] || fail "the window is $(geometry), not 640x480"
    xdotool windowsize "$window" 1000 600
    for _ in $(seq 1 100); do [ "$(geometry)" = 1000x600 ] && break; sleep 0.1; done
    [ "$(geometry)" = 1000x600 ] || fail "the window is $(geometry) after resizing it to 1000x600"
    # Scene 3 is bright to its borders: the picture is what is not black.
    for _ in $(seq 1 120); do
        sleep 0.5
        import -window "$window" "$out/resized.png"
        drawn=$(convert "$out/resized.png" -fuzz 4% -trim -format "%wx%h%X%Y" info:)
        [ "$drawn" = 800x600+100+0 ] && break
        kill -0 $pid 2>/dev/null || fail "the show ended"
    done
    [ "$drawn" = 800x600+100+0 ] || fail "the picture covers $drawn of the 1000x600 window, not 800x600+100+0"
    [ "$(convert "$out/resized.png" -format %k info:)" -gt 64 ] || fail "the resized window shows no frame of the show"
    echo "picture at $drawn in the resized window"
    ends
    ;;
classic)
    start classic --classic --mute
    shows classic
    line="overthedunes: the screen has no 640 x 480 mode and no box can ask about it; the show plays in a window"
    [ "$(cat "$out/classic.err")" = "$line" ] || fail "stderr is not the one line \"$line\": $(cat "$out/classic.err")"
    ends
    ;;
*)
    fail "no such case"
    ;;
esac
' _ "$demo" "$case_name" "$out" "$screen"
