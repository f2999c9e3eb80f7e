#!/usr/bin/env bash
# The live show under ThreadSanitizer, its sound going through SDL's audio
# callback as on a machine with a sound card.
#
#   run_show_under_tsan.sh build SOURCE DIR PARTS
#       configures SOURCE into DIR with -fsanitize=thread (the folders PARTS,
#       separated by commas; no tests, no benchmarks) and builds only
#       overthedunes and dunes
#   run_show_under_tsan.sh play DUNES WORKDIR
#       dunes play on a terminal (a tmux pane) through SDL's disk driver,
#       its keys pressed (seeks and channels start the song afresh while the
#       callback runs, a jump to an order not reached, pause, volume, quit),
#       and fails on any ThreadSanitizer report or a non-zero exit status.
#   run_show_under_tsan.sh run EXE SECONDS WORKDIR
#       plays EXE on a virtual 640x480 X server through SDL's "disk" audio
#       driver (the callback is called at the pace of a card and what it hands
#       over lands in WORKDIR/sound.raw), lets the music play SECONDS, presses
#       Esc, and fails on any ThreadSanitizer report, on a non-zero exit
#       status, or when the sound did not go through the callback.
#
# Without SDL_AUDIODRIVER the machine may have no card to open, and the
# player then falls back to its silent clock: no callback, nothing to race.
# "run" needs the show's output rate in DUNES_OUTPUT_RATE (CMake sets it).
set -euo pipefail

fail() {
    echo "run_show_under_tsan: $*" >&2
    exit 1
}

build() {
    local source=$1 dir=$2 parts=${3//,/;}
    local generator=()
    if command -v ninja >/dev/null; then generator=(-G Ninja); fi
    cmake -S "$source" -B "$dir" "${generator[@]}" -DDUNES_SANITIZE=thread -DDUNES_TESTS=OFF \
        -DDUNES_BENCH=OFF "-DDUNES_PARTS=$parts" >/dev/null
    cmake --build "$dir" --target overthedunes dunes -j2
    [ -x "$dir/bin/overthedunes" ] || fail "no $dir/bin/overthedunes after the build"
}

# On the virtual display (DISPLAY set by on_virtual_display.sh). The card's output is
# 16-bit stereo at the output rate: 4 bytes a frame.
run_on_display() {
    local exe=$1 seconds=$2 work=$3
    local bytes_per_second=$((DUNES_OUTPUT_RATE * 4))
    local sound=$work/sound.raw log=$work/tsan
    rm -f "$sound" "$log".*
    # LP_NUM_THREADS=0: Mesa's software rasteriser draws on the calling
    # thread. Its worker threads synchronise in ways ThreadSanitizer cannot
    # follow inside a driver not built with it, and would be reported.
    SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$sound LP_NUM_THREADS=0 \
        TSAN_OPTIONS="halt_on_error=0 exitcode=66 second_deadlock_stack=1 log_path=$log" \
        "$exe" &
    local pid=$!
    # The loading bar first: the music starts once every scene is built,
    # which ThreadSanitizer slows down several times.
    local started=""
    for _ in $(seq 1 1200); do
        kill -0 $pid 2>/dev/null || break
        if [ -s "$sound" ] && ! cmp -s -n "$(stat -c %s "$sound")" "$sound" /dev/zero; then
            started=yes
            break
        fi
        sleep 0.1
    done
    if [ -z "$started" ]; then
        kill $pid 2>/dev/null || true
        wait $pid 2>/dev/null || true
        cat "$log".* >&2 2>/dev/null || true
        fail "no music reached the audio callback within 120 s (the show did not start, or played on the silent clock)"
    fi
    local before
    before=$(stat -c %s "$sound")
    sleep "$seconds"
    local after
    after=$(stat -c %s "$sound")
    xdotool keydown Escape
    sleep 0.3
    xdotool keyup Escape
    for _ in $(seq 1 600); do
        kill -0 $pid 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 $pid 2>/dev/null; then
        kill $pid
        fail "the show did not leave on Esc"
    fi
    local status=0
    wait $pid || status=$?

    local played=$(((after - before) / bytes_per_second))
    echo "the callback handed over $played s of sound in the $seconds s after the music started"
    if cat "$log".* >/dev/null 2>&1; then
        cat "$log".* >&2
        fail "ThreadSanitizer reported $(cat "$log".* | grep -c '^WARNING: ThreadSanitizer') problem(s) (exit status $status)"
    fi
    [ "$status" -eq 0 ] || fail "the show exited with status $status"
    # The writer and the callback must both have run for a good while: a
    # loaded machine slows the callback down, a stalled one hands over next
    # to nothing.
    [ "$played" -ge $((seconds / 4)) ] || fail "the audio callback ran for only $played s of $seconds"
    echo "no ThreadSanitizer report; exit status 0"
}

play() {
    local dunes=$1 work=$2
    local log=$work/tsan sock=$work/tmux.sock
    rm -f "$log".* "$work/status"
    "$dunes" song --export-xm "$work/song.xm" || fail "no module to play"
    tmux -S "$sock" new-session -d -s tsan -x 120 -y 10 \
        "env SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null TSAN_OPTIONS='halt_on_error=0 exitcode=66 log_path=$log' \
         $dunes play --loop $work/song.xm; echo \$? > $work/status"
    sleep 5
    local key
    for key in Right Right Up Down Left 1 2 '!' '!' NPage NPage PPage Home Space Space m m + - i i l; do
        tmux -S "$sock" send-keys -t tsan "$key"
        sleep 0.7
    done
    tmux -S "$sock" send-keys -t tsan q
    for _ in $(seq 1 300); do
        [ -s "$work/status" ] && break
        sleep 0.1
    done
    tmux -S "$sock" kill-server 2>/dev/null || true
    local status
    status=$(cat "$work/status" 2>/dev/null || echo "none (still playing)")
    if cat "$log".* >/dev/null 2>&1; then
        cat "$log".* >&2
        fail "ThreadSanitizer reported $(cat "$log".* | grep -c '^WARNING: ThreadSanitizer') problem(s) in dunes play (exit status $status)"
    fi
    [ "$status" = 0 ] || fail "dunes play exited with status $status"
    echo "dunes play: no ThreadSanitizer report; exit status 0"
}

case "${1:-}" in
build)
    [ $# -eq 4 ] || fail "usage: $0 build SOURCE DIR PARTS"
    build "$2" "$3" "$4"
    ;;
run)
    [ $# -eq 4 ] || fail "usage: $0 run EXE SECONDS WORKDIR"
    [ -x "$2" ] || fail "no executable $2"
    [ "${DUNES_OUTPUT_RATE:-0}" -gt 0 ] || fail "DUNES_OUTPUT_RATE is not set: run the test through ctest"
    mkdir -p "$4"
    "$(dirname "$0")/../support/on_virtual_display.sh" 640x480 "$0" on-display "$2" "$3" "$(cd "$4" && pwd)"
    ;;
play)
    [ $# -eq 3 ] || fail "usage: $0 play DUNES WORKDIR"
    [ -x "$2" ] || fail "no executable $2"
    mkdir -p "$3"
    play "$2" "$(cd "$3" && pwd)"
    ;;
on-display)
    run_on_display "$2" "$3" "$4"
    ;;
*)
    fail "usage: $0 build SOURCE DIR PARTS | run EXE SECONDS WORKDIR | play DUNES WORKDIR"
    ;;
esac
