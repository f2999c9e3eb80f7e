#!/usr/bin/env bash
# The manual pages cannot drift from the programs: every option that
# `--help` lists is described in dunes(6) (under its command) or
# overthedunes(6), and every option described there is one `--help` lists;
# the EXIT STATUS section gives each status what the programs return.
# Usage: manual_test.sh DUNES dunes.6.in [OVERTHEDUNES overthedunes.6]
set -u
dunes=$(realpath "$1")
dunes_page=$2
show=${3:-}
show_page=${4:-}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The options a help text lists: the first column of its option lines.
help_options() {
  grep -E '^ +-' | sed -E 's/^ +//; s/ {2,}.*//' | grep -oE '(^|, )--?[a-z][a-z-]*' | sed 's/^, //' | sort -u
}
# The options a stretch of a manual page describes: the words of each .TP
# entry's first line, as troff spells them (\-\-name).
page_options() {
  awk '/^\.TP/ { getline; print }' | grep -oE '(\\-)+[a-z][a-z\\-]*' | sed 's/\\-/-/g' | grep -E '^--?[a-z]' | sort -u
}
# The lines of a section of the page: from a line matching $1 to the next
# line matching $2 that does not match $1.
section() { awk -v from="$1" -v to="$2" '$0 ~ from { on = 1; print; next } on && $0 ~ to { on = 0 } on'; }
compare() { # WHAT, help's options, the page's options
  local missing extra
  missing=$(comm -23 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  extra=$(comm -13 <(echo "$2") <(echo "$3") | tr '\n' ' ')
  [ -z "$missing" ] || fail "$1: --help lists $missing but the manual page does not"
  [ -z "$extra" ] || fail "$1: the manual page describes $extra but --help does not list it"
}

common=$'--help\n--quiet\n-h\n-q'
compare "dunes, every command" "$common" "$(section '^\.SH OPTIONS OF EVERY' '^\.S[HS]' <"$dunes_page" | page_options)"
for command in capture frame play song texture; do
  from_help=$("$dunes" "$command" --help | help_options | grep -vxF -e --help -e --quiet -e -h -e -q)
  from_page=$(section "^\\.SS \"$command " '^\.S[HS]' <"$dunes_page" | page_options)
  [ -n "$from_help" ] || fail "dunes $command --help lists no options"
  compare "dunes $command" "$from_help" "$from_page"
done
# Each status the page gives, with what a command that ends so says.
statuses=$(section '^\.SH EXIT STATUS' '^\.SH' <"$dunes_page" | tr '\n' ' ')
cases=(
  "2|a texture program refused|texture --hex 0106039602 -o x.png"
  "2|an unknown command or option|song --bogus"
  "2|an output that would overwrite an input|song in.xm -o in.xm"
  "1|a file that cannot be read or written|song /nonexistent.xm -o x.wav"
)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
echo "a module" >"$work/in.xm"
for case in "${cases[@]}"; do
  IFS='|' read -r want said line <<<"$case"
  (cd "$work" && "$dunes" $line >/dev/null 2>&1); status=$?
  [ "$status" = "$want" ] || fail "dunes $line: status $status, the manual page says $want"
  block=$(sed -E "s/.*\\.B $want \\.?//; s/\\.TP .*//" <<<"$statuses")
  [[ "$block" == *"$said"* ]] || fail "dunes(6) does not give status $want for $said"
done

if [ -n "$show" ]; then
  from_help=$("$show" --help | help_options)
  from_page=$(section '^\.SH OPTIONS' '^\.SH' <"$show_page" | page_options)
  compare "overthedunes" "$from_help" "$from_page"
  "$show" --bogus >/dev/null 2>&1; status=$?
  [ $status = 2 ] || fail "overthedunes --bogus: status $status"
  section '^\.SH EXIT STATUS' '^\.SH' <"$show_page" | tr '\n' ' ' | grep -q "2 for an unknown option" ||
    fail "overthedunes(6) does not give status 2 for an unknown option"
fi

if [ $failures -ne 0 ]; then exit 1; fi
echo "manual pages: all checks passed"
