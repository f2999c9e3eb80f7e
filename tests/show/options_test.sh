#!/usr/bin/env bash
# The show's command line, answered before any window opens (no display
# server is needed): --help and --version on stdout with status 0; anything
# wrong in one line on stderr, naming what, with status 2.
#   options_test.sh DEMO
set -u
demo=$1
failures=0
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

# expect STATUS STREAM PATTERN ARGS...: the run's status, and the one stream
# (stdout or stderr) that says something, matching PATTERN; the other silent.
expect() {
    local status=$1 stream=$2 pattern=$3
    shift 3
    local got=0
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 60 "$demo" "$@" >"$out" 2>"$err" || got=$?
    local said silent
    if [ "$stream" = stdout ]; then said=$out silent=$err; else said=$err silent=$out; fi
    local problem=""
    if [ "$got" -ne "$status" ]; then
        problem="status $got, not $status"
    elif [ -s "$silent" ]; then
        problem="unexpected output: $(cat "$silent")"
    elif ! grep -qE -- "$pattern" "$said"; then
        problem="$stream does not match '$pattern': $(cat "$said")"
    elif [ "$stream" = stderr ] && [ "$(wc -l <"$err")" -ne 1 ]; then
        problem="not one line on stderr: $(cat "$err")"
    fi
    if [ -n "$problem" ]; then
        echo "overthedunes $*: $problem" >&2
        failures=$((failures + 1))
    fi
}

expect 0 stdout '^usage: overthedunes .*--window.*--size WxH.*--fullscreen.*--classic.*--msaa N' --help
expect 0 stdout '^ +\[--no-step-down\] \[--mute\] \[--from T\] \[--paused\]' --help
expect 0 stdout '^  PgDn +the next scene.s start; in the last scene, the show.s last' --help
expect 0 stdout '^  f, F11, Alt\+Enter$' --help
expect 0 stdout '^usage: overthedunes' -h
expect 0 stdout '^overthedunes [0-9]+\.[0-9]+\.[0-9]+(\+git[0-9]+)?$' --version
expect 0 stdout '^overthedunes [0-9]' --mute --version
expect 2 stderr "^overthedunes: unknown option '--loud' \(overthedunes --help" --loud
expect 2 stderr "^overthedunes: unknown option '-w'" -w
expect 2 stderr "^overthedunes: takes no file or other argument, only options: 'show.xm'" show.xm
expect 2 stderr '^overthedunes: --window and --fullscreen exclude each other' --window --fullscreen
expect 2 stderr '^overthedunes: --classic and --size exclude each other' --classic --size 800x600
expect 2 stderr '^overthedunes: --size needs a size, WxH' --size
expect 2 stderr "^overthedunes: --size wants WxH, each from 1 to 16384 pixels, not '800'" --size 800
expect 2 stderr "^overthedunes: --size wants WxH, each from 1 to 16384 pixels, not '0x600'" --size=0x600
expect 2 stderr "^overthedunes: --size wants WxH, each from 1 to 16384 pixels, not '800x600x2'" --size 800x600x2
expect 2 stderr "^overthedunes: --msaa wants 0, 2, 4 or 8 samples, not '3'" --msaa 3
expect 2 stderr '^overthedunes: --msaa is given twice' --msaa 4 --msaa 0
expect 2 stderr '^overthedunes: --from needs a time in seconds' --from
expect 2 stderr "^overthedunes: --from wants seconds from 0 to 3600, not 'soon'" --from soon
expect 2 stderr "^overthedunes: --from wants seconds from 0 to 3600, not '-5'" --from -5
expect 2 stderr "^overthedunes: --from wants seconds from 0 to 3600, not '1e2'" --from=1e2
expect 2 stderr "^overthedunes: --from wants seconds from 0 to 3600, not '4000'" --from 4000
expect 2 stderr '^overthedunes: --from is given twice' --from 3 --from 4
expect 2 stderr "^overthedunes: '--mute' takes no value" --mute=yes
expect 2 stderr "^overthedunes: '--paused' takes no value" --paused=1
expect 2 stderr '^overthedunes: --from 200: the show has ended by then' --from 200
# A moment inside the show passes the command line: without a display it is
# the display that fails.
expect 1 stderr '^overthedunes: needs a display' --from 41.5 --window --mute
expect 1 stderr '^overthedunes: needs a display' --size 1280x960 --msaa 8 --no-step-down
expect 1 stderr '^overthedunes: needs a display' --classic --classic --mute
expect 1 stderr '^overthedunes: needs a display' --paused --from 20 --mute

if [ "$failures" -ne 0 ]; then
    echo "$failures of the show's command lines went wrong" >&2
    exit 1
fi
echo "every command line answered as expected"
