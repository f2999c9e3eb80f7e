#!/usr/bin/env bash
# The Windows build's smoke test.
#
#   run_under_wine.sh build DIR   cross-builds overthedunes.exe into DIR with
#                                 mingw-w64 and checks that it needs nothing
#                                 but system DLLs and carries its resources:
#                                 the icon, the version, the manifest
#   run_under_wine.sh run EXE [SHOTS]
#                                 runs EXE under Wine on a virtual 640x480 X
#                                 server: its window "Over the dunes" opens
#                                 full screen, the show starts after the
#                                 loading bar with scene 1, moves on to
#                                 scene 2 about 13.9 s later (the silent
#                                 clock drives the song: Wine gets no sound
#                                 driver), and Esc ends it with status 0.
#                                 Screenshots are left in SHOTS.
#   run_under_wine.sh screens EXE [SHOTS]
#                                 runs EXE under Wine on a virtual 1920x1080
#                                 X server four times: without a screen
#                                 option it asks nothing and covers the
#                                 screen with a 1440x1080 picture between
#                                 bars of 240 px, drawn at that size (its
#                                 detail does not survive a shrink to
#                                 640x480); --window, resized to 1280x960,
#                                 draws a 1280x960 picture the same way,
#                                 and Alt+Enter makes it full screen and
#                                 back at the same size and place;
#                                 --paused holds the picture, and Page
#                                 Down, Home and Space move it; --classic
#                                 asks "Go windowed?", and No ends it.
#   run_under_wine.sh [DIR]       build and run, DIR defaulting to build-win
#
# Wine runs in a temporary prefix that is removed afterwards.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

fail() {
    echo "run_under_wine: $*" >&2
    exit 1
}

# DLLs every Windows has; anything else would have to ship beside the exe.
system_dlls="KERNEL32.dll USER32.dll GDI32.dll OPENGL32.dll GLU32.dll WINMM.dll msvcrt.dll"

cross_build() {
    local dir=$1
    local generator=()
    if command -v ninja >/dev/null; then generator=(-G Ninja); fi
    # As the README has it: the toolchain file alone, the whole build (a
    # cross build leaves the tests, benchmarks and tools out by itself).
    cmake -S "$repo" -B "$dir" "${generator[@]}" --toolchain "$repo/cmake/mingw-w64.cmake" >/dev/null
    cmake --build "$dir" -j2
    local exe=$dir/bin/overthedunes.exe
    [ -f "$exe" ] || fail "no $exe after the build"
    local others
    others=$(find "$dir/bin" -type f ! -name overthedunes.exe -printf '%f ')
    [ -z "$others" ] || fail "the cross build made more than the show: $others"
    # A build to hand out: optimised and without debugging sections.
    x86_64-w64-mingw32-objdump -h "$exe" | grep -q '\.debug_' && fail "$exe carries debugging sections"
    local imports
    imports=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^[[:space:]]*DLL Name: //p')
    for dll in $imports; do
        case " $system_dlls " in
        *" $dll "*) ;;
        *) fail "$exe imports $dll, which a bare Windows does not have" ;;
        esac
    done
    echo "built $exe ($(stat -c %s "$exe") bytes), imports: $(echo $imports)"

    # The resources windres compiled in, counted by type from the resource
    # directory: 3 an icon image, 14 the icon group, 16 the version
    # information, 24 the manifest.
    local counts
    counts=$(x86_64-w64-mingw32-objdump -p "$exe" | awk '
        /Resource Directory section/ { on = 1 }
        on && /^[0-9a-f]+   Entry: ID: / { type = $4; sub(/,$/, "", type) }
        on && /Leaf:/ { n[type]++ }
        END { printf "icons %d group %d version %d manifest %d", n["0x000003"], n["0x00000e"], n["0x000010"], n["0x000018"] }')
    [ "$counts" = "icons 7 group 1 version 1 manifest 1" ] ||
        fail "$exe lacks resources: $counts (wanted the 7 sizes of the icon in one group, the version, the manifest)"
    # The version as the file's properties show it, and a DPI-aware manifest.
    local version
    version=$(sed -n 's/^project(overthedunes VERSION \([0-9.]*\).*/\1/p' "$repo/CMakeLists.txt")
    strings -el "$exe" | grep -qx "$version" || fail "$exe carries no version $version in its version information"
    strings -el "$exe" | grep -qx "Over the dunes" || fail "$exe does not name the show in its version information"
    grep -aq "<dpiAware[^>]*>true/pm</dpiAware>" "$exe" || fail "$exe has no DPI-aware manifest"
    echo "resources: $counts; version $version; DPI-aware"
}

grey_mean() { convert "$1" -colorspace gray -format '%[fx:int(255*mean)]' info:; }
colour_count() { convert "$1" -format '%k' info:; }
now() { date +%s.%N; }
# Sleeps until the given number of seconds after the moment $2.
sleep_until() { sleep "$(awk -v t="$1" -v start="$2" -v now="$(now)" 'BEGIN { d = start + t - now; print (d > 0 ? d : 0) }')"; }

# On the virtual display (DISPLAY set by on_virtual_display.sh).
run_on_display() {
    local exe=$1 shots=$2
    mkdir -p "$shots"
    timeout 120 wineboot -i >/dev/null 2>&1 || fail "wineboot could not set up the prefix"
    timeout 60 wineserver -w || true

    wine "$exe" >"$shots/stdout.txt" 2>"$shots/stderr.txt" &
    local pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT

    local window=""
    for _ in $(seq 1 600); do
        window=$(xdotool search --name '^Over the dunes$' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && break
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe ended before opening its window (see $shots/stderr.txt)"
        sleep 0.1
    done
    [ -n "$window" ] || fail "no window titled \"Over the dunes\" appeared within 60 s"

    # The loading bar is grey on black, two colours; the show's frames have
    # many. A box ("ERROR", "qvlDUZivod Error") means the full-screen path failed.
    local started="" shot=$shots/poll.png
    for _ in $(seq 1 480); do
        for title in 'ERROR' 'qvlDUZivod Error'; do
            if xdotool search --name "^$title\$" >/dev/null 2>&1; then
                import -window root "$shots/box.png" || true
                fail "a message box \"$title\" appeared (screenshot $shots/box.png)"
            fi
        done
        import -window root "$shot"
        if [ "$(colour_count "$shot")" -gt 2 ]; then
            started=$(now)
            break
        fi
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe ended during the loading bar"
        sleep 0.25
    done
    [ -n "$started" ] || fail "the show did not start within 2 minutes of its window opening"
    cp "$shot" "$shots/start.png"
    local mean
    mean=$(grey_mean "$shot")
    [ "$mean" -lt 70 ] || fail "the show's first frame is not scene 1 fading in ($shots/start.png)"

    # Scene 1 fades in (grey mean 13 at 3 s, 28 at 6 s, at most 87 until
    # 13.9 s); scene 2 comes with order 2, 13.9 s into the song (grey mean
    # 102 to 155 until 27.5 s). On the silent clock it must appear about
    # 13.9 s after the first frame: not before 6 s (a clock running fast),
    # not after 45 s (a position that stalls); the margins are for software
    # rendering, whose frames reach the screen late on a busy machine.
    local elapsed scene1_mean="" switched=""
    while [ -z "$switched" ]; do
        elapsed=$(awk -v start="$started" -v now="$(now)" 'BEGIN { printf "%.1f", now - start }')
        import -window root "$shot"
        mean=$(grey_mean "$shot")
        if [ "$mean" -gt 95 ]; then
            switched=$elapsed
        elif [ "$mean" -gt 5 ] && [ -z "$scene1_mean" ] && awk -v t="$elapsed" 'BEGIN { exit !(t >= 4) }'; then
            cp "$shot" "$shots/scene1.png"
            scene1_mean=$mean
            echo "scene 1 $elapsed s after the first frame: grey mean $mean"
        fi
        awk -v t="$elapsed" 'BEGIN { exit !(t > 45) }' && fail "no scene 2 within 45 s of the first frame ($shot)"
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe ended during scene 1"
        [ -n "$switched" ] || sleep 0.5
    done
    echo "scene 2 $switched s after the first frame: grey mean $mean"
    [ -n "$scene1_mean" ] || fail "scene 2 came before a visible frame of scene 1 ($shots/start.png, $shot)"
    awk -v t="$switched" 'BEGIN { exit !(t >= 6) }' || fail "scene 2 came after only $switched s ($shot)"
    sleep_until 3 "$(now)"
    import -window root "$shots/scene2.png"
    mean=$(grey_mean "$shots/scene2.png")
    echo "scene 2 three seconds on: grey mean $mean"
    [ "$mean" -gt 95 ] || fail "three seconds into scene 2 the picture is not scene 2's ($shots/scene2.png)"

    end_with_escape
    echo "overthedunes.exe exited with status 0"
}

# The PSNR in dB between a picture and itself shrunk to 640x480 and grown
# back. The show drawn at 640x480 and stretched loses almost nothing (about
# 38 to 41 dB); drawn at 1440x1080 its fine detail goes (31 to 34 dB).
detail_psnr() {
    local picture=$1 regrown=$1.regrown.png size
    size=$(convert "$picture" -format '%wx%h' info:)
    convert "$picture" -resize '640x480!' -resize "$size!" "$regrown"
    # compare's status says the two differ, which they do.
    { compare -metric PSNR "$picture" "$regrown" null: 2>&1 || true; } | cut -d' ' -f1
}
# "W H X Y" of the box around what is not black.
lit_box() { convert "$1" -fuzz 1% -trim -format '%w %h %X %Y' info: | tr -d '+'; }

# Starts EXE with its arguments, its output in $shots/NAME.*; sets pid.
start_exe() {
    local name=$1
    shift
    wine "$exe" "$@" >"$shots/$name.stdout.txt" 2>"$shots/$name.stderr.txt" &
    pid=$!
    trap 'kill $pid 2>/dev/null || true' EXIT
}
# Waits for the show's window; sets window. Fails on a box or an early end.
wait_for_window() {
    window=""
    for _ in $(seq 1 600); do
        window=$(xdotool search --name '^Over the dunes$' 2>/dev/null | head -1 || true)
        [ -n "$window" ] && return 0
        if xdotool search --name '^ERROR$' >/dev/null 2>&1; then
            import -window root "$shots/box.png" || true
            fail "a box \"ERROR\" appeared where nothing should be asked ($shots/box.png)"
        fi
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe ended before opening its window"
        sleep 0.1
    done
    fail "no window titled \"Over the dunes\" appeared within 60 s"
}
# Grabs what X draws as the show's first frame (more than the loading bar's
# two colours) into the file $2; $1 is the X window to grab. With $3 ("W H"),
# the show's window is resized to it until it has that size (Wine may undo a
# resize that comes before it has shown the window).
wait_for_first_frame() {
    local grabbed=$1 shot=$2 size=${3:-}
    for _ in $(seq 1 480); do
        # A window not yet shown cannot be grabbed.
        if ! import -window "$grabbed" "$shot" 2>/dev/null; then
            sleep 0.25
            continue
        fi
        if [ -n "$size" ] && [ "$(convert "$shot" -format '%w %h' info:)" != "$size" ]; then
            xdotool windowsize "$window" $size
        elif [ "$(colour_count "$shot")" -gt 2 ]; then
            return 0
        fi
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe ended during the loading bar"
        sleep 0.25
    done
    fail "the show did not start within 2 minutes of its window opening"
}
# A key held as a hand holds it: the main loop reads the key table only on
# passes without a message.
end_with_escape() {
    timeout 10 xdotool windowfocus --sync "$window" || true
    xdotool keydown Escape
    sleep 0.5
    xdotool keyup Escape
    for _ in $(seq 1 300); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && fail "overthedunes.exe did not end on Esc"
    trap - EXIT
    local status=0
    wait $pid || status=$?
    [ "$status" -eq 0 ] || fail "overthedunes.exe ended with status $status on Esc"
}
same_picture() { [ "$({ compare -metric AE "$1" "$2" null: 2>&1 || true; })" = 0 ]; }
# Presses the key $1 in the show's window, then grabs it into $2 until its
# grey mean m (0 to 255) meets the awk condition $3, for up to 30 s;
# otherwise fails with $4.
press_until() {
    xdotool key --window "$window" "$1"
    for _ in $(seq 1 60); do
        sleep 0.5
        import -window "$window" "$2"
        awk -v m="$(grey_mean "$2")" "BEGIN { exit !($3) }" && return 0
    done
    fail "$4 (grey mean $(grey_mean "$2"), $2)"
}
# Waits up to 10 s for the show's window to be at place "X,Y" with size
# "WxH"; $3 names the step.
await_geometry() {
    local now=""
    for _ in $(seq 1 100); do
        now=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9,]*\).*/\1/p; s/^ *Geometry: //p' | paste -sd' ')
        [ "$now" = "$1 $2" ] && return 0
        sleep 0.1
    done
    fail "$3 left the window at $now, not at $1 with $2"
}
# The picture in the file $1 was drawn at its own size, not at 640x480 and
# stretched; $2 names it.
drawn_at_size() {
    local psnr
    psnr=$(detail_psnr "$1")
    echo "$2: $psnr dB after a shrink to 640x480 and back"
    awk -v p="$psnr" 'BEGIN { exit !(p < 35) }' || fail "$2 keeps $psnr dB through 640x480: drawn smaller and stretched ($1)"
}

# On a virtual 1920x1080 display. Each run holds the show paused 20 s in
# (a frame full of detail, which a busy machine cannot play past before it
# is grabbed), draws without the step-down (which would draw smaller there)
# and opens no sound device.
run_screens() {
    exe=$1 shots=$2
    local moment=(--mute --no-step-down --paused --from 20)
    mkdir -p "$shots"
    timeout 120 wineboot -i >/dev/null 2>&1 || fail "wineboot could not set up the prefix"
    timeout 60 wineserver -w || true

    start_exe desktop "${moment[@]}"
    wait_for_window
    wait_for_first_frame root "$shots/desktop.png"
    local geometry
    geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Geometry: //p')
    [ "$geometry" = 1920x1080 ] || fail "the full-screen window is $geometry, not the screen's 1920x1080"
    read -r width height left top <<<"$(lit_box "$shots/desktop.png")"
    echo "desktop: window $geometry, picture lit ${width}x${height} at $left,$top"
    [ "$left" -ge 240 ] && [ $((left + width)) -le 1680 ] ||
        fail "the picture reaches into the bars of 240 px ($shots/desktop.png)"
    [ "$width" -ge 1400 ] && [ "$height" -ge 1040 ] ||
        fail "the picture does not fill 1440x1080 between the bars ($shots/desktop.png)"
    convert "$shots/desktop.png" -crop 1440x1080+240+0 +repage "$shots/desktop-picture.png"
    drawn_at_size "$shots/desktop-picture.png" "the desktop's 1440x1080 picture"
    # The program's own word for it: F12's read-out names the size drawn at.
    timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" F12
    local title=""
    for _ in $(seq 1 100); do
        title=$(xdotool getwindowname "$window")
        [[ $title == *" 1440x1080" ]] && break
        sleep 0.1
    done
    echo "F12: $title"
    [[ $title == *" 1440x1080" ]] || fail "F12's read-out does not name 1440x1080: \"$title\""
    end_with_escape

    start_exe window --window "${moment[@]}"
    wait_for_window
    wait_for_first_frame "$window" "$shots/window.png" "1280 960"
    geometry=$(convert "$shots/window.png" -format '%wx%h' info:)
    [ "$geometry" = 1280x960 ] || fail "the window resized to 1280x960 shows ${geometry} ($shots/window.png)"
    read -r width height left top <<<"$(lit_box "$shots/window.png")"
    echo "window: $geometry, picture lit ${width}x${height} at $left,$top"
    [ "$width" -ge 1240 ] && [ "$height" -ge 920 ] ||
        fail "the picture does not fill the window resized to 1280x960 ($shots/window.png)"
    drawn_at_size "$shots/window.png" "the resized window's 1280x960 picture"
    # Alt+Enter: full screen, then the window again at its size and place.
    local place
    place=$(xdotool getwindowgeometry "$window" | sed -n 's/^ *Position: \([0-9,]*\).*/\1/p')
    xdotool key --window "$window" alt+Return
    await_geometry 0,0 1920x1080 "Alt+Enter in the window"
    xdotool key --window "$window" alt+Return
    await_geometry "$place" 1280x960 "Alt+Enter in full screen"
    echo "Alt+Enter: full screen and back to 1280x960 at $place"
    end_with_escape

    # The viewer's keys, which reach the show as Win32 virtual-key codes.
    start_exe keys --window --paused --from 8 --mute
    wait_for_window
    wait_for_first_frame "$window" "$shots/keys-paused.png"
    sleep 1
    import -window "$window" "$shots/keys-held.png"
    same_picture "$shots/keys-paused.png" "$shots/keys-held.png" || fail "paused, the picture moves ($shots/keys-held.png)"
    timeout 10 xdotool windowfocus --sync "$window" 2>/dev/null || true
    press_until Next "$shots/keys-scene2.png" 'm > 95' "Page Down did not go to scene 2's white start"
    press_until Home "$shots/keys-start.png" 'm < 5' "Home did not go back to the show's dark start"
    xdotool key --window "$window" space
    local moved=""
    for _ in $(seq 1 60); do
        sleep 0.5
        import -window "$window" "$shots/keys-playing.png"
        same_picture "$shots/keys-start.png" "$shots/keys-playing.png" || { moved=yes; break; }
    done
    [ -n "$moved" ] || fail "Space did not play the show on ($shots/keys-playing.png)"
    echo "keys: paused picture held; Page Down, Home and Space did their part"
    end_with_escape

    # The mode change to 640x480 that a 1920x1080 X screen does not have.
    start_exe classic --classic --mute
    local box=""
    for _ in $(seq 1 600); do
        box=$(xdotool search --name '^ERROR$' 2>/dev/null | head -1 || true)
        [ -n "$box" ] && break
        kill -0 $pid 2>/dev/null || fail "overthedunes.exe --classic ended without asking"
        sleep 0.1
    done
    [ -n "$box" ] || fail "--classic asked nothing within 60 s"
    grep -q "Go windowed?" "$shots/classic.stderr.txt" || fail "--classic's box does not ask \"Go windowed?\""
    timeout 10 xdotool windowfocus --sync "$box" 2>/dev/null || true
    xdotool key --window "$box" n
    for _ in $(seq 1 100); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    kill -0 $pid 2>/dev/null && fail "overthedunes.exe --classic went on after No"
    trap - EXIT
    local status=0
    wait $pid || status=$?
    [ "$status" -ne 0 ] || fail "overthedunes.exe --classic ended with status 0 after No"
    echo "--classic asked \"Go windowed?\"; No ended it with status $status"
}

# Sets up a temporary Wine prefix and runs this script's STAGE on a virtual
# X server of SIZE.
run_under_wine() {
    local exe shots size=640x480 stage=on-display
    if [ "$1" = screens ]; then
        size=1920x1080 stage=on-screens
        shift
    fi
    exe=$(realpath "$1")
    shots=$(realpath -m "${2:-$(mktemp -d)}")
    [ -f "$exe" ] || fail "no $exe"
    local prefix
    prefix=$(mktemp -d "${TMPDIR:-/tmp}/dunes-wine.XXXXXX")
    # Wine's first start in a new prefix would offer to install Mono and
    # Gecko; without sound drivers the player falls back to its silent clock.
    export WINEPREFIX=$prefix WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winealsa.drv,winepulse.drv,wineoss.drv=d"
    local status=0
    "$here/../support/on_virtual_display.sh" "$size" "$0" "$stage" "$exe" "$shots" || status=$?
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    rm -rf "$prefix"
    return $status
}

case "${1:-}" in
build) cross_build "$2" ;;
run) run_under_wine "$2" "${3:-}" ;;
screens) run_under_wine screens "$2" "${3:-}" ;;
on-display) run_on_display "$2" "$3" ;;
on-screens) run_screens "$2" "$3" ;;
*)
    dir=${1:-$repo/build-win}
    cross_build "$dir"
    run_under_wine "$dir/bin/overthedunes.exe" "$dir/wine-shots"
    ;;
esac
