#!/usr/bin/env bash
# The song as `dunes song` renders it, measured by ffmpeg's loudness meter
# (ITU-R BS.1770): integrated loudness from -14 to -11 LUFS and a true peak
# (four times oversampled) of -1 dBTP or less, over the show's length (DUNES_SHOW_END_SECONDS, from the build).
set -u
dunes=$1
show_end=${DUNES_SHOW_END_SECONDS:?the end of the show comes from ctest (DUNES_SHOW_END_SECONDS)}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$dunes" song -o "$work/song.wav" >/dev/null || { echo "FAIL: dunes song"; exit 1; }
ffmpeg -hide_banner -nostats -i "$work/song.wav" -t "$show_end" -af ebur128=peak=true -f null - 2>"$work/meter.txt" ||
  { echo "FAIL: ffmpeg"; tail -5 "$work/meter.txt"; exit 1; }
summary=$(sed -n '/Summary:/,$p' "$work/meter.txt")
integrated=$(echo "$summary" | awk '$1 == "I:" { print $2 }')
peak=$(echo "$summary" | awk '$1 == "Peak:" { print $2 }')
echo "integrated $integrated LUFS, true peak $peak dBTP"
[ -n "$integrated" ] && [ -n "$peak" ] || { echo "FAIL: no measurement in: $summary"; exit 1; }
awk -v i="$integrated" -v p="$peak" 'BEGIN {
  bad = 0
  if (i < -14 || i > -11) { print "FAIL: integrated loudness " i " LUFS is outside -14..-11"; bad = 1 }
  if (p > -1) { print "FAIL: true peak " p " dBTP is above -1"; bad = 1 }
  exit bad
}'
