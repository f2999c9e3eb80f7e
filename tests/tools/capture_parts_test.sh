#!/usr/bin/env bash
# dunes capture split into parts as a job runner runs them (GNU parallel,
# two at a time): the parts' frames are the one-machine capture's, byte for
# byte, and their videos join into one with the same frames, the pictures
# copied, the soundtrack added once.
set -u
dunes=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
cd "$work" || exit 1

# 3 s across the start of order 2 (13.9 s): one part begins inside a scene
# that started in the part before, and must draw its lead-in itself.
span=(--fps 10 --from 12.5 --to 15.5)

"$dunes" capture -o one/ "${span[@]}" >/dev/null 2>&1 || fail "one-machine capture"
parallel --will-cite -j2 "$dunes" capture -o parts/ "${span[@]}" --part {}/4 ::: 0 1 2 3 >/dev/null 2>&1 ||
  fail "parts under parallel"
[ "$(ls one | wc -l)" = 31 ] || fail "expected 30 frames and a soundtrack, got $(ls one | wc -l) files"
[ "$(ls one)" = "$(ls parts | grep -v '^capture_part_')" ] || fail "the parts made other files than the one-machine capture"
[ "$(ls parts | grep -c '^capture_part_0000[0-3][0-9]\.txt$')" = 4 ] || fail "the parts left no labels: $(ls parts)"

# A folder holds one capture: parts going into a folder that holds a whole
# capture, or parts of another, are refused, the folder as it was.
sums() { find "$1" -type f -exec md5sum {} + | sort; }
"$dunes" capture -o whole/ --fps 10 --from 12.5 --to 13.5 --size 64x48 -q || fail "a whole capture into whole/"
"$dunes" capture -o halves/ --fps 10 --from 12.5 --to 13.5 --size 64x48 --part 0/2 -q || fail "a part into halves/"
while IFS='|' read -r folder options expected; do
  before=$(sums "$folder")
  msg=$("$dunes" capture -o "$folder" --fps 10 --from 12.5 --to 13.5 $options 2>&1); status=$?
  [ $status = 2 ] && [[ "$msg" == *"$expected"* ]] || fail "--part $options into $folder: status $status, said: $msg"
  [ "$(sums "$folder")" = "$before" ] || fail "--part $options into $folder changed it"
done <<'CASES'
whole/|--size 64x48 --part 1/2|whole/ holds a whole capture, not parts: name another folder for the parts
whole/|--size 96x72 --part 1/2|whole/ holds a whole capture, not parts
halves/|--size 96x72 --part 1/2|halves/ holds parts of another capture (--size 96x72, not 64x48): name another folder
halves/|--size 64x48 --part 1/3|halves/ holds parts of another capture (--part K/3, not K/2)
CASES
"$dunes" capture -o halves/ --fps 10 --from 12.5 --to 13.5 --size 64x48 --part 1/2 -q || fail "the other half"
[ "$(ls halves | grep -c '^frame_')" = 10 ] || fail "the halves made $(ls halves | grep -c '^frame_') frames, not 10"
for f in one/*; do
  cmp -s "$f" "parts/$(basename "$f")" || fail "$(basename "$f") differs between the parts and one machine"
done

# Packets of a video's stream (v or a), one MD5 a line, copied as they are.
packets() { ffmpeg -v error -i "$1" -map "0:$2" -c copy -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
# nb_read_frames and duration of a stream, and the file's duration.
facts() { ffprobe -v error -count_frames -select_streams "$2" -show_entries stream=nb_read_frames,duration,sample_rate:format=duration -of compact "$1"; }

if command -v ffmpeg >/dev/null && command -v ffprobe >/dev/null; then
  "$dunes" capture -o one.mp4 "${span[@]}" >/dev/null 2>&1 || fail "one-machine mp4"
  parallel --will-cite -j2 "$dunes" capture -o part{}.mp4 "${span[@]}" --part {}/4 ::: 0 1 2 3 >/dev/null 2>&1 ||
    fail "mp4 parts under parallel"
  [ -z "$(ffprobe -v error -select_streams a -show_entries stream=index -of csv=p=0 part1.mp4)" ] ||
    fail "a part carries sound"
  # In any order: the parts say where they belong.
  said=$("$dunes" capture --join part2.mp4 part0.mp4 part3.mp4 part1.mp4 -o joined.mp4 2>&1) || fail "join: $said"
  [[ "$said" == "dunes capture: 4 parts joined: 30 frames at 10 fps (12.500 s to 15.500 s)"* ]] ||
    fail "join said: $said"
  [ "$(facts joined.mp4 v)" = "$(facts one.mp4 v)" ] ||
    fail "joined video frames or duration differ: $(facts joined.mp4 v) vs $(facts one.mp4 v)"
  [ "$(facts joined.mp4 a)" = "$(facts one.mp4 a)" ] || fail "joined sound differs in length or rate"
  [[ "$(facts joined.mp4 a)" == *"sample_rate=48000"* ]] || fail "joined sound not at 48 kHz"
  # The pictures copied, not encoded again: the parts' packets, in order.
  for k in 0 1 2 3; do packets part$k.mp4 v; done >parts.md5
  packets joined.mp4 v >joined.md5
  cmp -s parts.md5 joined.md5 || fail "the joined pictures are not the parts' packets"
  # The sound is the soundtrack, encoded as a one-machine capture encodes it.
  [ "$(packets joined.mp4 a)" = "$(packets one.mp4 a)" ] || fail "joined sound differs from the one-machine capture's"

  # Joins that cannot be made are refused, and leave nothing.
  refused() { # expected message, then the command line
    local expected=$1; shift
    msg=$("$dunes" capture "$@" 2>&1); status=$?
    [ $status = 2 ] && [[ "$msg" == *"$expected"* ]] || fail "$*: status $status, said: $msg"
  }
  refused "part 2/4 is missing" --join part0.mp4 part1.mp4 part3.mp4 -o gap.mp4
  refused "parts 1/4 to 2/4 are missing; make them again" --join part3.mp4 part0.mp4 -o gap.mp4
  refused "are both part 1/4" --join part0.mp4 part1.mp4 part1.mp4 part2.mp4 part3.mp4 -o twice.mp4
  refused "is not a part made by --part" --join one.mp4 -o notparts.mp4
  "$dunes" capture -o other.mp4 --fps 10 --from 20 --to 21 --part 0/4 >/dev/null 2>&1 || fail "other part"
  refused "parts of different captures" --join part0.mp4 other.mp4 -o mixed.mp4
  # Parts made by other options that shape the stream, each named.
  "$dunes" capture -o ssaa.mp4 "${span[@]}" --ssaa 2 --part 1/4 >/dev/null 2>&1 || fail "a part with --ssaa 2"
  "$dunes" capture -o crf.mp4 "${span[@]}" --crf 30 --part 2/4 >/dev/null 2>&1 || fail "a part with --crf 30"
  refused "'ssaa.mp4' and 'part0.mp4' are parts of different captures: --ssaa 2, not 1" \
    --join part0.mp4 ssaa.mp4 part2.mp4 part3.mp4 -o mixed.mp4
  refused "'crf.mp4' and 'part0.mp4' are parts of different captures: --crf 30, not 18" \
    --join part0.mp4 part1.mp4 crf.mp4 part3.mp4 -o mixed.mp4
  refused "-o would overwrite the part 'part0.mp4'" --join part0.mp4 part1.mp4 part2.mp4 part3.mp4 -o part0.mp4
  refused "takes only the parts and -o" --join part0.mp4 --fps 10 -o x.mp4
  refused "is not a .mp4" --join one/ -o x.mp4
  [ ! -e gap.mp4 ] && [ ! -e twice.mp4 ] && [ ! -e mixed.mp4 ] || fail "a refused join left a file"

  # Running the parts again redoes only what is missing or damaged: a whole
  # part made with the same options is kept as it is, unless --force.
  part() { "$dunes" capture -o "part$1.mp4" "${span[@]}" --part "$1/4" "${@:2}" 2>&1; }
  cp part1.mp4 kept.mp4
  said=$(part 1) || fail "part 1 again: $said"
  [[ "$said" == *"part 1/4: part1.mp4 is there already, whole: kept (--force makes it again)"* ]] ||
    fail "a whole part was not kept: $said"
  inode=$(stat -c %i part1.mp4)
  said=$(part 1 --force) || fail "part 1 forced: $said"
  [ "$(stat -c %i part1.mp4)" != "$inode" ] || fail "--force kept the part: $said"
  said=$(part 1 --crf 30) || fail "part 1 at another quality: $said"
  [[ "$said" == *"part1.mp4 was made with other options (--crf 18, not 30): made again"* ]] ||
    fail "a part of other options: $said"
  cp kept.mp4 part1.mp4
  # A copy cut short and a file that is no video (which might have been
  # any part, so part 3 counts as missing): all named in one message; each
  # then made again when asked.
  head -c 3000 kept.mp4 >part1.mp4
  echo "not a video" >part3.mp4
  msg=$("$dunes" capture --join part0.mp4 part1.mp4 part3.mp4 -o damaged.mp4 2>&1); status=$?
  [ $status = 1 ] && [ "$(printf '%s\n' "$msg" | wc -l)" = 1 ] &&
    [[ "$msg" == *"parts 2/4 to 3/4 are missing; "* ]] &&
    [[ "$msg" == *"'part1.mp4' holds "*" frames, not the 8 of part 1/4: it was cut short"* ]] && [[ "$msg" == *"'part3.mp4' cannot be read as a video"* ]] &&
    [[ "$msg" == *"make them again with --part" ]] || fail "damaged join: status $status, said: $msg"
  [ ! -e damaged.mp4 ] || fail "a join of damaged parts left a file"
  for k in 1 3; do
    said=$(part $k) || fail "part $k again: $said"
    [[ "$said" == *"part $k/4: part$k.mp4 "*": made again"* ]] || fail "damaged part $k not made again: $said"
  done
  said=$("$dunes" capture --join part*.mp4 -o redone.mp4 2>&1) || fail "join after redoing: $said"
  [ "$(facts redone.mp4 v)" = "$(facts one.mp4 v)" ] || fail "the redone parts join to other frames"
  msg=$("$dunes" capture -o x/ "${span[@]}" --part 0/4 --force 2>&1); status=$?
  [ $status = 2 ] && [[ "$msg" == *"--force is for --part to a video"* ]] || fail "--force to a folder: $status $msg"

  # A part that lost or changed bytes in the middle (one flip of four bytes)
  # still holds all its frames: the checksum of its decoded frames tells.
  # --join names it and writes nothing; running the part again makes it anew.
  flip() { python3 -c 'import os, sys
with open(sys.argv[1], "r+b") as f:
    f.seek(os.path.getsize(sys.argv[1]) // 2); b = f.read(4); f.seek(-4, 1); f.write(bytes(x ^ 0xff for x in b))' "$1"; }
  for ext in mp4 mkv; do
    for k in 0 1; do
      "$dunes" capture -o "half$k.$ext" "${span[@]}" --part $k/2 -q || fail "half $k.$ext"
    done
    cp "half1.$ext" "whole1.$ext"
    flip "half1.$ext"
    before=$(md5sum half*."$ext")
    msg=$("$dunes" capture --join "half0.$ext" "half1.$ext" -o "flipped.$ext" 2>&1); status=$?
    [ $status = 1 ] && [ "$(printf '%s\n' "$msg" | wc -l)" = 1 ] &&
      [[ "$msg" == *"'half1.$ext' is damaged: its frames do not match its checksum"*"; make it again with --part" ]] ||
      fail "a flipped .$ext part joined: status $status, said: $msg"
    [ ! -e "flipped.$ext" ] && [ "$(md5sum half*."$ext")" = "$before" ] || fail "a refused .$ext join wrote"
    said=$("$dunes" capture -o "half1.$ext" "${span[@]}" --part 1/2 2>&1) || fail "half 1.$ext again: $said"
    [[ "$said" == *"part 1/2: half1.$ext is damaged: its frames do not match its checksum"*": made again"* ]] ||
      fail "a flipped .$ext part was not made again: $said"
    [ "$(packets "half1.$ext" v)" = "$(packets "whole1.$ext" v)" ] || fail "the .$ext part made again differs"
  done
  # The FFV1 of a .mkv guards every slice with a CRC, which the decoder checks.
  ffprobe -v error -show_entries stream=codec_name -of csv=p=0 half0.mkv | grep -qx ffv1 || fail "the .mkv is not FFV1"
  flip half1.mkv
  msg=$("$dunes" capture --join half0.mkv half1.mkv -o flipped.mkv 2>&1)
  [[ "$msg" == *"the decoder said: slice CRC mismatch"* ]] || fail "FFV1 without slice CRCs: $msg"
  # A part whose label carries no checksum (as an older dunes made them)
  # cannot be checked, so it is not joined.
  label=$(ffprobe -v error -show_entries format_tags=comment -of default=nw=1:nk=1 part2.mp4)
  ffmpeg -v error -i part2.mp4 -map 0 -c copy -metadata "comment=${label%, checksum *}" unchecked2.mp4 ||
    fail "relabelling part 2"
  msg=$("$dunes" capture --join part0.mp4 part1.mp4 unchecked2.mp4 part3.mp4 -o unchecked.mp4 2>&1); status=$?
  [ $status = 1 ] && [[ "$msg" == *"'unchecked2.mp4' carries no checksum of its frames (an older dunes made it)"* ]] &&
    [ ! -e unchecked.mp4 ] || fail "a part without a checksum: status $status, said: $msg"
  # Parts at another rate: the rate is named, not the frames it moves.
  "$dunes" capture -o fast2.mp4 --fps 20 --from 12.5 --to 15.5 --part 2/4 -q || fail "a part at 20 fps"
  refused "'fast2.mp4' and 'part0.mp4' are parts of different captures: --fps 20, not 10" \
    --join part0.mp4 part1.mp4 fast2.mp4 part3.mp4 -o mixed.mp4
  refused "--part makes a file for --join to check and read: not standard output" -o - "${span[@]}" --part 0/4
  [ -z "$(ls -A | grep '^\.')" ] || fail "hidden leftovers: $(ls -A | grep '^\.')"
fi

msg=$("$dunes" capture -o x/ --fps 10 --to 0.3 --part 0/4 2>&1); status=$?
[ $status = 2 ] && [[ "$msg" == *"has 3 frames, fewer than its parts"* ]] || fail "too many parts: $status $msg"
msg=$("$dunes" capture -o x/ --part 4/4 2>&1); status=$?
[ $status = 2 ] && [[ "$msg" == *"--part wants K/N"* ]] || fail "part 4/4: $status $msg"
msg=$("$dunes" capture -o x/ --to 1 extra 2>&1); status=$?
[ $status = 2 ] && [[ "$msg" == *"unexpected argument 'extra'"* ]] || fail "stray argument: $status $msg"

if [ $failures -ne 0 ]; then exit 1; fi
echo "capture parts: all checks passed"
