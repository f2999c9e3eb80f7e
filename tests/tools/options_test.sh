#!/usr/bin/env bash
# The dunes command lines as a careless user types them: unknown options are
# named as such, numbers are decimal and nothing else, outputs are checked
# before the work, inputs are read only up to a cap.
set -u
dunes=$1
end=$(printf %.3f "${DUNES_SHOW_END_SECONDS:?the end of the show comes from ctest (DUNES_SHOW_END_SECONDS)}")
after_end=$(awk -v end="$end" 'BEGIN { print end + 30 }')
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# refused STATUS MESSAGE ARGS...: dunes ARGS exits with STATUS, says MESSAGE
# on stderr (in one line when the command line is refused, status 2) and
# leaves the folder empty.
refused() {
  local want=$1 said=$2
  shift 2
  msg=$("$dunes" "$@" 2>&1 >/dev/null); status=$?
  [ "$status" = "$want" ] || fail "dunes $*: status $status, expected $want ($msg)"
  [[ "$msg" == *"$said"* ]] || fail "dunes $*: said '$(head -1 <<<"$msg")', expected '$said'"
  [ "$want" != 2 ] || [ "$(wc -l <<<"$msg")" = 1 ] || fail "dunes $*: said more than one line: $msg"
  [ -z "$(ls -A)" ] || { fail "dunes $*: left $(ls -A)"; rm -rf ./* ./.[!.]*; }
}

# An option nobody knows is unknown, whether or not a value follows it.
for command in song frame capture texture; do
  refused 2 "unknown option '--bogus'" "$command" --bogus
  refused 2 "unknown option '--bogus'" "$command" --bogus 5 -o x.png
done
refused 2 "'--time' needs a value" frame -o x.png --time
refused 2 "'--fps' needs a value" capture -o x/ --fps
refused 2 "'--rate' needs a value" song -o x.wav --rate
refused 2 "'--hex' needs a value" texture -o x.png --hex
refused 2 "'-o' needs a value" song -o

# Every command reads --name=value as --name value, and refuses an option
# given twice, a value given to an option that takes none, and arguments
# where it takes none.
refused 2 "--fps wants 1 to 1000, not 'abc'" frame --time 1 --fps=abc -o x.png
refused 2 "--fps wants 1 to 240, not '0'" capture --output=x/ --fps=0
refused 2 "--rate wants 8000 to 192000 Hz, not '7999'" song --output=x.wav --rate=7999
refused 2 "--layer wants a layer number from 0 to 5, not '6'" texture --name=scene8.PanelTexture --layer=6 -o x.png
refused 2 "'--time' given twice" frame --time 1 --time=2 -o x.png
refused 2 "'-o' given twice" capture -o x/ -o y/
refused 2 "'--measure' given twice" song --measure --measure
refused 2 "'--list' takes no value" texture --list=yes
refused 2 "unexpected argument 'extra'" frame --time 1 -o x.png extra
refused 2 "unexpected argument 'extra'" capture -o x/ extra
refused 2 "unexpected argument 'second.xm'" song first.xm second.xm -o x.wav
refused 2 "unexpected argument 'extra'" texture --name scene8.PanelTexture -o x.png extra

# Bad values, and values that contradict each other, per command: status 2
# and one line, before anything is read or written.
refused 2 "--time is required" frame -o x.png
refused 2 "-o is required" frame --time 1
refused 2 "--order and --row go together" frame --time 1 --order 2 -o x.png
refused 2 "the show has ended by then (at $end s" frame --time "$after_end" -o x.png
# Song positions compare as (order, row): any row of a later order is past the end.
for position in "16 --row 48" "17 --row 0"; do
  refused 2 "the show has ended by then (at $end s" frame --time 1 --order $position -o x.png
done
refused 2 "unknown image format" frame --time 100 -o x.bmp
refused 2 "-o is required" capture --fps 10
refused 2 "--to must come after --from" capture -o x/ --from 5 --to 5
refused 2 "OUT must be a folder ending in '/', or a .mp4 or .mkv file" capture -o x.avi
refused 2 "--preset wants one of ultrafast, superfast, veryfast, faster, fast, medium, slow, slower, veryslow, placebo, not 'quick'" \
  capture -o x.mp4 --preset quick
refused 2 "--preset is for the H.264 encoder of a .mp4" capture -o x/ --preset slow
refused 2 "nothing to record: the show ends at $end s, before --from" capture -o x/ --from "$after_end"
refused 2 "nothing to record: no frame at 10 fps falls between --from and --to" \
  capture -o x/ --fps 10 --from 1.01 --to 1.02
refused 2 "nothing to write: give -o OUT.wav" song
refused 2 "--measure writes nothing" song --measure -o x.wav
refused 2 "--timeline needs -o OUT.wav" song --timeline t.csv --export-xm x.xm
refused 2 "--seconds wants seconds, more than 0 and at most 14400, not '0'" song -o x.wav --seconds 0
refused 2 "give exactly one of --hex and --name" texture -o x.png
refused 2 "give exactly one of --hex and --name" texture --hex 00 --name scene8.PanelTexture -o x.png
refused 2 "-o OUT.png or -o OUT.ppm is required" texture --name scene8.PanelTexture
refused 2 "--list takes no other option" texture --list --layer 1
refused 2 "unknown image format" texture --name scene8.PanelTexture -o x.bmp
refused 2 "no scene program called 'nope' (see dunes texture --list)" texture --name nope -o x.png
refused 2 "program refused at byte 1: layer slot 6" texture --hex 0106039602 -o x.png
refused 2 "more than the limit of 0.001 s" texture --name scene2.CrystalTexture --time-limit 0.001 -o x.png

# Numbers are decimal: no hexadecimal, exponent, infinity or sign.
refused 2 "--rate wants 8000 to 192000 Hz, not '0xAC44'" song -o x.wav --rate 0xAC44
refused 2 "--rate wants 8000 to 192000 Hz, not '44100.0'" song -o x.wav --rate 44100.0
refused 2 "--seconds wants seconds, more than 0 and at most 14400, not '1e1'" song -o x.wav --seconds 1e1
refused 2 "--seconds wants seconds, more than 0 and at most 14400, not 'inf'" song -o x.wav --seconds inf
refused 2 "--time wants seconds from 0 to 3600, not '0x10'" frame --time 0x10 -o x.png
refused 2 "--fps wants 1 to 1000, not '1e2'" frame --time 1 --fps 1e2 -o x.png
refused 2 "--order wants a whole number from 0 to 255, not '0x1'" frame --time 1 --order 0x1 --row 0 -o x.png
refused 2 "--row wants a whole number from 0 to 255, not '+3'" frame --time 1 --order 1 --row +3 -o x.png
refused 2 "--size wants WxH, each from 1 to 16384 pixels, not '1920'" frame --time 1 --size 1920 -o x.png
refused 2 "--size wants WxH, each from 1 to 16384 pixels, not '0x480'" frame --time 1 --size 0x480 -o x.png
refused 2 "--size wants WxH, each from 1 to 16384 pixels, not '20000x480'" capture -o x/ --size 20000x480
refused 2 "--msaa wants 0, 2, 4 or 8 samples, not '3'" frame --time 1 --msaa 3 -o x.png
refused 2 "--size for a .mp4 wants even sides" capture -o x.mp4 --size 1001x600
refused 2 "--fps wants 1 to 240, not '0x3C'" capture -o x/ --fps 0x3C
refused 2 "--from wants seconds from 0 to 3600, not '-0'" capture -o x/ --from -0
refused 2 "--to wants seconds from 0 to 3600, not 'nan'" capture -o x/ --to nan
refused 2 "--time-limit wants seconds, more than 0 and at most 3600, not '0x5'" \
  texture --name scene8.PanelTexture --time-limit 0x5 -o x.png
refused 2 "--layer wants a layer number from 0 to 5, not '0x1'" texture --name scene8.PanelTexture --layer 0x1 -o x.png
"$dunes" song -o rate.wav --rate 22050 --seconds 0.5 2>/dev/null || fail "a decimal rate was refused"
rm -f rate.wav

# dunes frame checks where its image goes before it renders: with no display
# to render on, the complaint is still about the output.
export __EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent
refused 1 "cannot open '/nonexistent/x.png' for writing" frame --time 100 -o /nonexistent/x.png
refused 1 "no headless OpenGL display" frame --time 100 -o x.png
unset __EGL_VENDOR_LIBRARY_FILENAMES

# Inputs are read up to a cap, which the message gives.
refused 1 "/dev/zero: larger than 64 MiB, more than any module this tool plays" song /dev/zero -o x.wav
mkdir in && truncate -s 65M in/huge.xm
msg=$("$dunes" song in/huge.xm -o x.wav 2>&1); status=$?
[ $status = 1 ] && [[ "$msg" == *"larger than 64 MiB"* ]] || fail "a huge file: $status $msg"
rm -rf in

# Standard output takes one output at most, and no capture; -q takes no
# value; a module from standard input that is none fails while working.
refused 2 "-o and --timeline both name standard output ('-')" song -o - --timeline -
refused 2 "--stems is a folder of WAV files, not standard output ('-')" song --stems -
refused 2 "'--quiet' takes no value" frame --quiet=yes --time 1 -o x.png
refused 2 "unknown option '-q=1'" texture -q=1 --list
refused 1 "dunes song: standard input: " song - -o x.wav </dev/null

# A character that is not a hex digit is shown whole, however many bytes.
refused 2 "--hex: 'é' at character 1 is not a hex digit" texture --hex "0é" -o x.png
refused 2 "--hex: '→' at character 3 is not a hex digit" texture --hex "01 →" -o x.png
refused 2 "--hex: '\\xFF' at character 0 is not a hex digit" texture --hex $'\xff' -o x.png

if [ $failures -ne 0 ]; then exit 1; fi
echo "options: all checks passed"
