#!/usr/bin/env bash
# Runs a command beside a sound server of its own and returns its status:
#   with_sound_server.sh COMMAND [ARGS...]
#
# Firefox plays Web Audio only through a sound server: without one its
# AudioContext never leaves "suspended". The tests' machines have no sound
# card, so this is PulseAudio with a null sink (which keeps real time), in a
# runtime folder of its own, gone before this script ends. Chromium needs
# none: headless, it has its own silent output.
set -u
if [ $# -lt 1 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi
if ! command -v pulseaudio >/dev/null; then
    echo "$0: no pulseaudio (setup.sh installs it)" >&2
    exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/dunes-sound.XXXXXX")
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

export XDG_RUNTIME_DIR=$work
export PULSE_RUNTIME_PATH=$work/pulse
export PULSE_STATE_PATH=$work/state
export PULSE_SERVER=unix:$work/native
cat >"$work/default.pa" <<EOF
load-module module-native-protocol-unix auth-anonymous=1 socket=$work/native
load-module module-null-sink sink_name=silence rate=48000
set-default-sink silence
EOF
# As root PulseAudio warns that it is meant for a user's session; it runs.
pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no --system=no \
    -n -F "$work/default.pa" >"$work/server.log" 2>&1 &
server=$!
for _ in $(seq 1 100); do
    [ -S "$work/native" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -S "$work/native" ]; then
    echo "$0: the sound server did not start: $(tail -3 "$work/server.log")" >&2
    exit 1
fi

status=0
"$@" || status=$?
exit "$status"
