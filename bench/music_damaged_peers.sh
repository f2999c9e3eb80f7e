#!/usr/bin/env bash
# How many modules as they are found each player plays, kind by kind: the
# modules cut short at each place a file breaks off, with song headers no
# tracker writes (edited), and seeded mutants of their whole module
# (truncated, bytes flipped, a song header field at an extreme, and one
# field of its structure no tracker writes: a pattern's rows past 256, a
# pattern header's length, an instrument's or its sample headers' size, its
# sample count, a sample's length), written by write_damaged_modules;
# played 5 s each by dunes song (by default, and with --strict, which
# refuses every module that needs a repair), openmpt123 and xmp (Debian's
# packages of those names; a player that is not installed is left out).
#   bench/music_damaged_peers.sh build/bin/dunes build/bin/write_damaged_modules [COUNT_PER_KIND [SEED]]
# A player "plays" a module when it renders sound from it without an error:
# dunes song exits 0; openmpt123 and xmp exit 0 on refusals too, so for
# them it is audio out and no error message.
set -u
dunes=$(realpath "$1")
writer=$(realpath "$2")
count=${3:-100}
seed=${4:-40}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/modules"
"$writer" "$work/modules" "$count" "$seed" || exit 1

plays_dunes() { timeout 60 "$dunes" song "$@" --seconds 5 -o "$work/out.wav" >/dev/null 2>&1; }
plays_dunes_strict() { plays_dunes --strict "$1"; }
plays_openmpt123() {
  local bytes
  bytes=$(timeout 60 openmpt123 --quiet --batch --end-time 5 --stdout "$1" 2>"$work/err" | wc -c)
  [ "$bytes" -gt 0 ] && [ ! -s "$work/err" ]
}
plays_xmp() {
  rm -f "$work/out.wav"
  timeout 60 xmp -q -t 5 -o "$work/out.wav" "$1" >"$work/err" 2>&1 || return 1
  ! grep -qiE "error|unrecognized" "$work/err" && [ "$(stat -c %s "$work/out.wav" 2>/dev/null || echo 0)" -gt 44 ]
}

players=(dunes dunes_strict)
command -v openmpt123 >/dev/null && players+=(openmpt123)
command -v xmp >/dev/null && players+=(xmp)

printf '%-16s %6s' kind files
for player in "${players[@]}"; do printf ' %13s' "${player/_strict/ --strict}"; done
printf '\n'
for kind in cut edited truncated flipped header rows pattern-length instrument-size sample-size sample-count sample-length; do
  files=("$work/modules/$kind"-*.xm)
  printf '%-16s %6d' "$kind" "${#files[@]}"
  for player in "${players[@]}"; do
    played=0
    for file in "${files[@]}"; do
      "plays_$player" "$file" && played=$((played + 1))
    done
    printf ' %13d' "$played"
  done
  printf '\n'
done
