#!/usr/bin/env bash
# Nothing a user gave is overwritten: an output naming an input (by any
# spelling, link or standard input), a file inside a folder output, a folder
# holding files of others, and binary data meant for a terminal are refused
# in one line with status 2 before any work; a folder output holds one run;
# a video streams where nothing can seek; failures and Ctrl-C name the
# user's file. After each case every file that was there is byte-identical.
set -u
dunes=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
have_ffmpeg=$(command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null && echo yes)

# The user's files: a module, a link to it, stems and a capture of an
# earlier run, two "parts" (any bytes: the refusal comes before reading).
cd "$work" || exit 1
"$dunes" song --seconds 1 --export-xm in.xm -q || fail "making in.xm"
ln -s in.xm link.xm
mkdir st && "$dunes" song --seconds 1 --stems st/ -q || fail "making st/"
echo "part zero" >p0.mp4 && echo "part one" >p1.mp4
mkdir notes && echo "mine" >notes/notes.txt
sums() { find . -type f -print0 | sort -z | xargs -0 md5sum; }
before=$(sums)

# Each case: the status, what standard error holds, then the command line
# (run through bash, for redirections).
cases=(
  "2|dunes song: -o would overwrite the input 'in.xm': name another file|song in.xm --seconds 1 -o in.xm"
  "2|-o would overwrite the input 'link.xm'|song link.xm --seconds 1 -o ./in.xm"
  "2|--timeline would overwrite the input 'in.xm'|song in.xm -o o.wav --timeline in.xm"
  "2|--export-xm would overwrite the input 'in.xm'|song in.xm -o o.wav --export-xm link.xm"
  "2|-o would overwrite the file standard input reads|song - --seconds 1 -o in.xm <in.xm"
  "2|-o ('st/channel01.wav') is inside the --stems folder 'st/', which is written whole|song --seconds 1 -o st/channel01.wav --stems st/"
  "2|--timeline ('st/t.csv') is inside the --stems folder 'st/'|song --seconds 1 -o o.wav --timeline st/t.csv --stems st"
  "2|the input 'st/channel02.wav' is inside the --stems folder 'st/'|song st/channel02.wav -o o.wav --stems st/"
  "2|dunes capture: -o would overwrite the part 'p0.mp4': name another file|capture --join p0.mp4 p1.mp4 -o p0.mp4"
  "2|-o would overwrite the part './p1.mp4'|capture --join p0.mp4 ./p1.mp4 -o \"\$PWD/p1.mp4\""
  "2|dunes capture: notes/ holds files dunes did not write: notes.txt; name a new folder|capture --to 0.3 --fps 10 --size 32x24 -o notes/"
  "2|dunes song: notes/ holds files dunes did not write: notes.txt; name a new folder|song --seconds 1 --stems notes"
  "2|dunes capture: notes/ holds files dunes did not write|capture --to 0.3 --fps 10 --size 32x24 -o notes/ --part 0/2"
  "2|--help takes no value|song --help=yes"
  "2|dunes: --help takes no value|--help=yes"
)
for case in "${cases[@]}"; do
  IFS='|' read -r want said line <<<"$case"
  msg=$(eval "\"$dunes\" $line" 2>&1 >/dev/null); status=$?
  [ "$status" = "$want" ] || fail "dunes $line: status $status, expected $want ($msg)"
  [[ "$msg" == *"$said"* ]] || fail "dunes $line: said '$msg', expected '$said'"
  [ "$(wc -l <<<"$msg")" = 1 ] || fail "dunes $line: said more than one line: $msg"
  [ "$(sums)" = "$before" ] || fail "dunes $line: the user's files changed"
  rm -f o.wav
  [ -z "$(ls -A | grep '^\.')" ] || fail "dunes $line: left $(ls -A | grep '^\.')"
done

# Binary data is not written to a terminal (script gives the command one);
# text is.
for line in "song --seconds 1 -o -" "song --export-xm -" "frame --time 1 -o -" \
  "texture --name scene8.PanelTexture -o -" "capture --to 1 -o -"; do
  shown=$(script -qec "'$dunes' $line" /dev/null); status=$?
  [ "$status" = 2 ] || fail "dunes $line on a terminal: status $status"
  [[ "$shown" == *"-o - would write binary data to the terminal: redirect standard output"* ||
    "$shown" == *"--export-xm - would write binary data to the terminal"* ]] ||
    fail "dunes $line on a terminal said: $(head -c 200 <<<"$shown")"
done
# The terminal by its other names: nothing reaches it, and no file is made.
for name in /dev/stdout /dev/tty '$(tty)'; do
  for line in "song --seconds 1 -o $name" "song --export-xm $name" "frame --time 1 -o $name" \
    "texture --name scene8.PanelTexture -o $name" "capture --to 1 -o $name"; do
    shown=$(script -qec "'$dunes' $line" /dev/null); status=$?
    [ "$status" = 2 ] && [[ "$shown" == *" is a terminal, which binary data would only garble: name a file"* ]] &&
      [ "$(wc -c <<<"$shown")" -lt 400 ] ||
      fail "dunes $line on a terminal: status $status, said: $(head -c 200 <<<"$shown")"
  done
done
shown=$(script -qec "'$dunes' song --seconds 0.1 -o /dev/null --timeline -" /dev/null | tr -d '\r')
[[ "$shown" == "block,order,row"* ]] || fail "a timeline on a terminal: $(head -c 200 <<<"$shown")"

# A folder output holds one run: a shorter capture over a longer one leaves
# its own frames and soundtrack only; stems over stems drop a stale one.
# New folders get the mode mkdir gives.
umask 022
"$dunes" capture --to 1 --fps 10 --size 32x24 -o run/ -q && "$dunes" capture --to 0.3 --fps 10 --size 32x24 -o run/ -q ||
  fail "two captures into run/"
[ "$(ls run | tr '\n' ' ')" = "frame_000000.png frame_000001.png frame_000002.png soundtrack.wav " ] ||
  fail "run/ mixes two runs: $(ls run | tr '\n' ' ')"
seconds=$(sox --i -D run/soundtrack.wav 2>/dev/null)
[ "$seconds" = "0.300000" ] || fail "run/soundtrack.wav lasts $seconds s, not 0.3"
cp st/channel01.wav st/channel31.wav
"$dunes" song --seconds 1 --stems st/ -q || fail "stems over stems"
[ ! -e st/channel31.wav ] || fail "a stem of an earlier run stayed"
"$dunes" song --seconds 0.1 --stems new/deeper -q || fail "stems into a new folder"
for folder in run new/deeper; do
  [ "$(stat -c %a "$folder")" = 755 ] || fail "$folder has mode $(stat -c %a "$folder"), not mkdir's 755"
done
chmod 700 run && "$dunes" capture --to 0.1 --fps 10 --size 32x24 -o run/ -q || fail "a capture over run/ again"
[ "$(stat -c %a run)" = 700 ] || fail "a replaced folder lost its mode: $(stat -c %a run)"

# A folder that no rename can swap (a mount point, a bind mount, one whose
# parent is read-only) is written in place: the same result, found before
# the work. One that cannot be written at all is refused at once, untouched.
# In a mount namespace of its own, as a user may make one without root.
if unshare -rm true 2>/dev/null; then
  mkdir -p mounts/tmpfs mounts/bind mounts/bound mounts/ro mounts/stems
  said=$(unshare -rm bash -s "$dunes" <<'SH' 2>&1
dunes=$1
cd mounts || exit 1
mount -t tmpfs none tmpfs && mount --bind bound bind && mount -t tmpfs -o ro none ro || exit 1
for folder in tmpfs bind; do
  "$dunes" capture --to 1 --fps 10 --size 32x24 -o $folder/ -q &&
    "$dunes" capture --to 0.3 --fps 10 --size 32x24 -o $folder/ -q || echo "FAIL: two captures into $folder/"
  [ "$(ls -A $folder | tr '\n' ' ')" = "frame_000000.png frame_000001.png frame_000002.png soundtrack.wav " ] ||
    echo "FAIL: $folder/ after two captures: $(ls -A $folder | tr '\n' ' ')"
  "$dunes" capture --to 0.2 --fps 10 --size 32x24 --part 0/2 -o $folder/parts/ -q &&
    "$dunes" capture --to 0.2 --fps 10 --size 32x24 --part 1/2 -o $folder/parts/ -q ||
    echo "FAIL: parts into $folder/parts/"
  "$dunes" song --seconds 0.2 --stems $folder/ -q 2>/dev/null && echo "FAIL: stems over $folder/'s frames"
done
mount -t tmpfs none stems && "$dunes" song --seconds 0.2 --stems stems/ -q && "$dunes" song --seconds 0.2 --stems stems/ -q &&
  [ "$(ls -A stems | wc -l)" = 12 ] || echo "FAIL: stems into a mount point: $(ls -A stems)"
msg=$("$dunes" capture --to 60 --fps 10 -o ro/ 2>&1); echo "read-only: $? $msg"
SH
)
  [[ "$said" != *FAIL* ]] || fail "$said"
  [[ "$said" == *"read-only: 1 dunes capture: cannot create the folder 'ro/': Read-only file system"* ]] ||
    fail "a read-only mount: $said"
fi

# Failures while writing name the user's output, not a hidden file.
msg=$( (ulimit -f 100; "$dunes" song --seconds 5 --stems big/) 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == "dunes song: cannot write 'big/channel01.wav': File too large" ]] ||
  fail "stems beyond a limit: status $status, said '$msg'"
# An encoder that cannot write the hidden video: what it says names x.mp4.
mkdir -p fake && cat >fake/ffmpeg <<'FAKE'
#!/usr/bin/env bash
for out; do :; done
echo "$out: No space left on device" >&2
exit 1
FAKE
chmod +x fake/ffmpeg
msg=$(PATH="$PWD/fake:$PATH" "$dunes" capture -o x.mp4 --fps 10 --to 0.2 --size 32x24 2>&1); status=$?
[ $status = 1 ] && [ "$msg" = $'dunes capture: ffmpeg failed with exit status 1; it said:\nx.mp4: No space left on device' ] ||
  fail "an encoder on a full disk: status $status, said '$msg'"
rm -rf fake
if [ -n "$have_ffmpeg" ]; then
  msg=$( (ulimit -f 100; "$dunes" capture -o x.mp4 --fps 10 --to 1 --size 32x24) 2>&1); status=$?
  [ $status = 1 ] && [[ "$msg" == "dunes capture: cannot write 'x.mp4': File too large" ]] ||
    fail "a capture's soundtrack beyond a limit: status $status, said '$msg'"

  # A video streams where it cannot seek: standard output, a FIFO.
  format() { ffprobe -v error -show_entries format=format_name -of default=nw=1:nk=1 "$1"; }
  [ "$("$dunes" capture -o - --to 2 --fps 10 --size 64x48 -q | format -)" = "mov,mp4,m4a,3gp,3g2,mj2" ] ||
    fail "capture -o - | ffprobe - read no MP4"
  mkfifo fifo.mp4
  format fifo.mp4 >fifo.said &
  "$dunes" capture -o fifo.mp4 --to 1 --fps 10 --size 64x48 -q || fail "capture into a FIFO"
  wait
  [ "$(cat fifo.said)" = "mov,mp4,m4a,3gp,3g2,mj2" ] || fail "the FIFO carried no MP4: $(cat fifo.said)"
  [ -p fifo.mp4 ] || fail "the FIFO was replaced"
fi

# Ctrl-C says which outputs it left as they were, and dies of it.
echo "an earlier render" >x.wav
set -m
"$dunes" song --seconds 3600 -o x.wav --timeline t.csv 2>said.txt &
sleep 0.5
kill -INT $!
wait $!; status=$?
set +m
[ $status = 130 ] || fail "Ctrl-C: status $status"
[ "$(cat said.txt)" = "dunes song: interrupted: x.wav, t.csv left as they were" ] || fail "Ctrl-C said: $(cat said.txt)"
[ "$(cat x.wav)" = "an earlier render" ] && [ ! -e t.csv ] || fail "Ctrl-C changed the outputs"

# A signal in any phase, from the first moment of start-up, says its line.
for delay in 0.1 0.5 2; do
  "$dunes" capture --to 60 --fps 10 -o early/ 2>said.txt &
  sleep "$delay"
  kill -TERM $!
  wait $!; status=$?
  [ $status = 143 ] && [[ "$(cat said.txt)" == *"dunes capture: terminated"* ]] ||
    fail "SIGTERM after $delay s: status $status, said: $(cat said.txt)"
  [ ! -e early ] || fail "SIGTERM after $delay s left early/"
done

if [ $failures -ne 0 ]; then exit 1; fi
echo "never overwritten: all checks passed"
