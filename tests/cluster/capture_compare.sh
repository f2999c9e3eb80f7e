# Sourced by the cluster tests: a short, small capture split into parts,
# the one-machine capture to hold the joined parts against, and the
# comparison. Needs $dunes and $work from the test.

# A failure is counted and the test goes on, so that one run names them all.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# 2 s across the start of order 2 (13.9 s), so that a part starts inside a
# scene that began in the part before and draws its lead-in itself; small,
# so that the engines' own start-up is most of the time.
span=(--fps 10 --from 12.5 --to 14.5 --size 64x48)
part_count=4

# A TCP port on 127.0.0.1 that nothing listens on now.
free_port() {
  python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

# Each decoded frame's MD5 (.mkv: lossless, so they must equal the one
# machine's), or each packet's (.mp4, whose sound is encoded once by the join).
frame_md5s() { ffmpeg -v error -i "$1" -map "0:$2" -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
packet_md5s() { ffmpeg -v error -i "$1" -map "0:$2" -c copy -f framemd5 - | grep -v '^#' | awk -F, '{print $NF}'; }
frame_count() {
  ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames -of csv=p=0 "$1"
}

# The one-machine captures, kind mkv and mp4, in $work/one.KIND.
one_machine_captures() {
  local kind
  for kind in mkv mp4; do
    "$dunes" capture -q "${span[@]}" -o "$work/one.$kind" || fail "one-machine $kind capture"
  done
}

# Joins the parts (their paths, in any order) into $work/joined.KIND and
# holds that against the one-machine capture: .mkv every frame and the whole
# sound, .mp4 the frame count and the sound's packets. what names the engine.
join_and_compare() {
  local what=$1 kind=$2
  shift 2
  local joined=$work/joined.$kind said
  rm -f "$joined"
  said=$("$dunes" capture --join "$@" -o "$joined" 2>&1) || { fail "$what: join: $said"; return; }
  if [ "$kind" = mkv ]; then
    [ "$(frame_md5s "$joined" v)" = "$(frame_md5s "$work/one.mkv" v)" ] ||
      fail "$what: the joined frames differ from the one-machine capture's"
    [ "$(frame_md5s "$joined" a)" = "$(frame_md5s "$work/one.mkv" a)" ] ||
      fail "$what: the joined sound differs from the one-machine capture's"
  else
    [ "$(frame_count "$joined")" = "$(frame_count "$work/one.mp4")" ] ||
      fail "$what: $(frame_count "$joined") frames joined, not $(frame_count "$work/one.mp4")"
    [ "$(packet_md5s "$joined" a)" = "$(packet_md5s "$work/one.mp4" a)" ] ||
      fail "$what: the joined sound differs from the one-machine capture's"
  fi
}
