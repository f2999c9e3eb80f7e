#!/usr/bin/env bash
# What the dunes commands leave when they cannot finish: a message naming the
# file and the system's reason, status 1, and nothing half-written; a file
# that was there before is left as it was.
set -u
dunes=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# A fresh, empty folder to run in; afterwards `left` lists all it holds.
fresh() { rm -rf "$work/run"; mkdir "$work/run"; cd "$work/run" || exit 1; }
left() { ls -A "$work/run" | tr '\n' ' '; }

# expect WHAT STATUS MESSAGE LEFT: the last command's status and stderr
# (in $status and $msg) and what the folder holds.
expect() {
  [ "$status" = "$2" ] || fail "$1: status $status, expected $2 ($msg)"
  [[ "$msg" == *"$3"* ]] || fail "$1: said '$msg', expected '$3'"
  [ "$(left)" = "$4" ] || fail "$1: left '$(left)', expected '$4'"
}

# --- dunes song --------------------------------------------------------------
fresh
msg=$("$dunes" song -o /dev/full 2>&1); status=$?
expect "song to /dev/full" 1 "dunes song: cannot write '/dev/full': No space left on device" ""

fresh
msg=$( (ulimit -f 100; "$dunes" song -o o.wav) 2>&1); status=$?
expect "song beyond a file-size limit" 1 "dunes song: cannot write 'o.wav': File too large" ""

fresh
echo "earlier render" >o.wav
msg=$( (ulimit -f 100; "$dunes" song -o o.wav) 2>&1); status=$?
expect "song over an earlier file" 1 "File too large" "o.wav "
[ "$(cat o.wav)" = "earlier render" ] || fail "the earlier o.wav was lost"

# Every output is opened before any rendering; one that cannot be leaves none.
fresh
msg=$("$dunes" song -o o.wav --timeline /proc/t.csv 2>&1); status=$?
expect "song with an impossible timeline" 1 "cannot open '/proc/t.csv' for writing" ""
fresh
msg=$("$dunes" song -o o.wav --timeline t.csv --export-xm /nonexistent/x.xm 2>&1); status=$?
expect "song with an impossible export" 1 "cannot open '/nonexistent/x.xm' for writing" ""
fresh
msg=$("$dunes" song -o o.wav --timeline t.csv --export-xm /dev/full 2>&1); status=$?
expect "song exporting to /dev/full" 1 "cannot write '/dev/full': No space left on device" ""
fresh
msg=$( (ulimit -f 2000; "$dunes" song -o o.wav --timeline t.csv --export-xm x.xm) 2>&1); status=$?
expect "song with all three outputs beyond a limit" 1 "File too large" ""
fresh
msg=$("$dunes" song -o o.wav --timeline t.csv --export-xm x.xm --seconds 2 2>&1); status=$?
expect "song with all three outputs" 0 "" "o.wav t.csv x.xm "
fresh
printf 'not a module at all' >bad.xm
msg=$("$dunes" song bad.xm -o o.wav --timeline t.csv 2>&1); status=$?
expect "song of a bad module" 1 "bad.xm:" "bad.xm "

# --- dunes texture and dunes frame ------------------------------------------------
# An image's format comes from its name: a link with one leads to the device.
fresh
ln -s /dev/full full.png
msg=$("$dunes" texture --name scene8.PanelTexture -o full.png 2>&1); status=$?
expect "texture to /dev/full" 1 "dunes texture: cannot write 'full.png': No space left on device" "full.png "
fresh
msg=$( (ulimit -f 20; "$dunes" texture --name scene8.PanelTexture -o t.png) 2>&1); status=$?
expect "texture beyond a file-size limit" 1 "cannot write 't.png': File too large" ""
fresh
ln -s /dev/full full.ppm
msg=$("$dunes" frame --time 0 -o full.ppm 2>&1); status=$?
expect "frame to /dev/full" 1 "dunes frame: cannot write 'full.ppm': No space left on device" "full.ppm "
fresh
msg=$( (ulimit -f 20; "$dunes" frame --time 0 -o f.ppm) 2>&1); status=$?
expect "frame beyond a file-size limit" 1 "cannot write 'f.ppm': File too large" ""

# --- dunes capture -----------------------------------------------------------
fresh
msg=$("$dunes" capture -o frames/ --from 200 2>&1); status=$?
expect "capture after the end" 2 "nothing to record" ""
fresh
msg=$( (ulimit -f 300; "$dunes" capture -o frames/ --fps 10 --from 14 --to 15) 2>&1); status=$?
expect "capture to a new folder beyond a limit" 1 "File too large" ""
fresh
mkdir kept && "$dunes" capture -o kept/ --fps 10 --to 0.2 -q || fail "a first capture into kept/"
msg=$( (ulimit -f 300; "$dunes" capture -o kept/ --fps 10 --from 14 --to 15) 2>&1); status=$?
expect "capture over an earlier one beyond a limit" 1 "cannot write 'kept/frame_" "kept "
[ "$(ls -A kept | tr '\n' ' ')" = "frame_000000.png frame_000001.png soundtrack.wav " ] ||
  fail "capture left in kept/: $(ls -A kept)"

# An encoder that quits at once, one that takes every frame and then fails,
# and one that dies of a signal: each is reported with what it said, and no
# video or soundtrack is left.
mkdir -p "$work/bin"
cat >"$work/bin/ffmpeg" <<'EOF'
#!/usr/bin/env bash
case "$FAKE_ENCODER" in
  quits) echo "Unknown encoder 'libx264'" >&2; exit 8 ;;
  fails) cat >/dev/null; for out; do :; done; echo partial >"$out"
         printf 'line one\nline two\nConversion failed!\n' >&2; exit 1 ;;
  dies) kill -KILL $$ ;;
esac
EOF
chmod +x "$work/bin/ffmpeg"
fresh
msg=$(FAKE_ENCODER=quits PATH="$work/bin:$PATH" "$dunes" capture -o x.mp4 --fps 10 --to 2 2>&1); status=$?
expect "capture with an encoder that quits" 1 "ffmpeg failed with exit status 8; it said:
Unknown encoder 'libx264'" ""
fresh
msg=$(FAKE_ENCODER=fails PATH="$work/bin:$PATH" "$dunes" capture -o x.mkv --fps 10 --to 1 2>&1); status=$?
expect "capture with an encoder that fails at the end" 1 "ffmpeg failed with exit status 1; it said:
line one
line two
Conversion failed!" ""
fresh
msg=$(FAKE_ENCODER=dies PATH="$work/bin:$PATH" "$dunes" capture -o x.mp4 --fps 10 --to 1 2>&1); status=$?
expect "capture with an encoder that is killed" 1 "ffmpeg failed: killed by signal 9" ""

if [ $failures -ne 0 ]; then exit 1; fi
echo "outputs: all checks passed"
