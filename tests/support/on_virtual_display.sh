#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and returns its status:
#   on_virtual_display.sh WIDTHxHEIGHT COMMAND [ARGS...]
#
# An X server resets whenever its last client leaves, and turns away a
# client that connects meanwhile. The tests poll for the show's window with
# xdotool while the show is still starting, so the show's own connection
# sometimes came during a reset and it found no display: this server never
# resets. It also picks a number it can fully listen on itself (-displayfd)
# rather than by lock files, answers before the command starts, and is gone
# before this script ends, so that the next test never meets it dying.
set -u
if [ $# -lt 2 ]; then
    echo "usage: $0 WIDTHxHEIGHT COMMAND [ARGS...]" >&2
    exit 2
fi
size=$1
shift

work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-display.XXXXXX")
server=""
stop_server() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null
        wait "$server" 2>/dev/null
        server=""
    fi
}
trap 'stop_server; rm -rf "$work"' EXIT
trap 'exit 143' TERM INT

# start_server: sets display, or returns 1 when no server answered.
start_server() {
    : >"$work/number"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$work/number" 2>"$work/server.log" &
    server=$!
    for _ in $(seq 1 200); do
        display=$(head -1 "$work/number")
        [ -n "$display" ] && break
        kill -0 "$server" 2>/dev/null || break
        sleep 0.05
    done
    if [ -n "$display" ]; then
        for _ in $(seq 1 100); do
            xdpyinfo -display ":$display" >/dev/null 2>&1 && return 0
            sleep 0.05
        done
    fi
    stop_server
    return 1
}

started=no
for _ in 1 2 3; do
    display=""
    if start_server; then
        started=yes
        break
    fi
done
if [ "$started" = no ]; then
    echo "$0: no virtual X server answered: $(tail -3 "$work/server.log")" >&2
    exit 1
fi

status=0
DISPLAY=":$display" "$@" || status=$?
exit "$status"
