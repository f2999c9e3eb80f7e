#!/usr/bin/env bash
# Runs a command on a virtual X server of its own and returns its status:
#   on_virtual_display.sh WIDTHxHEIGHT COMMAND [ARGS...]
#
# Tests run side by side, each with a server of its own. xvfb-run picks a
# number by looking for lock files, and leaves its server dying in the
# background when it ends; a server starting on that number meanwhile can
# come up without all of its sockets, and a show started on it then finds
# no display. So the server picks a number it can fully listen on itself
# (-displayfd), the display is asked to answer before the command starts,
# and the server is waited for until it is gone.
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
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$work/number" 2>"$work/server.log" &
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
