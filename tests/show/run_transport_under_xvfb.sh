#!/usr/bin/env bash
# The transport's keys in the real program on a virtual X server, its sound
# through SDL's "disk" driver (the card's pace; what it is handed lands in
# WORKDIR/heard.raw):
#
#   run_transport_under_xvfb.sh SHOW DUNES CHECK WORKDIR
#
# The show starts paused at 8 s (scene 1) in a 640x480 window: two
# screenshots a second apart are the same picture, `dunes frame` at 8 s.
# Space plays it for a second and a half, Space pauses it again: the picture
# holds. Page Down, still paused, goes to scene 2's start: the picture
# changes (how soon is printed; speed is the benchmark's business) and then
# matches `dunes frame` at that moment (30 dB or more; it is the scene's
# white first frame). Right, 5 s on, matches `dunes frame` there too (the
# crystal with its beat and shake), Left goes back to the scene's start.
# Space plays on; Esc ends it with status 0. What was heard is `dunes song` from 8 s, silence at
# the pause only, then the song from scene 2's start (CHECK:
# heard_with_seeks). Screenshots stay in WORKDIR.
set -euo pipefail
show=$1 dunes=$2 check=$3 work=$4
rm -rf "$work"
mkdir -p "$work"
"$dunes" song -q -o "$work/song.wav" --timeline "$work/timeline.csv" || { echo "dunes song failed" >&2; exit 1; }
# Scene 2 starts with the first 20 ms block that ends in order 2.
block=$(awk -F, 'NR > 1 && $2 >= 2 { print $1; exit }' "$work/timeline.csv")
scene2=$(awk -v b="$block" 'BEGIN { printf "%.2f", b * 0.02 }')
"$dunes" frame --time "$scene2" -o "$work/expected.png" 2>/dev/null || { echo "dunes frame failed" >&2; exit 1; }
later=$(awk -v b="$block" 'BEGIN { printf "%.2f", b * 0.02 + 5 }')
for t in 8 "$later"; do
    "$dunes" frame --time "$t" -o "$work/expected-$t.png" 2>/dev/null || { echo "dunes frame failed" >&2; exit 1; }
done

exec "$(dirname "$0")/../support/on_virtual_display.sh" 640x480 bash -c '
show=$1 check=$2 work=$3 scene2=$4 block=$5 later=$6
pid=""
fail() { echo "$*" >&2; kill $pid 2>/dev/null; exit 1; }
now() { date +%s.%N; }
colours() { convert "$1" -format "%k" info:; }
differ() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 || true)" != 0 ]; }
psnr() { compare -metric PSNR "$1" "$2" null: 2>&1 || true; }
key() { xdotool keydown "$1"; sleep 0.1; xdotool keyup "$1"; }

SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=$work/heard.raw "$show" --window --from 8 --paused 2>"$work/stderr" & pid=$!
for _ in $(seq 1 240); do
    import -window root "$work/first.png"
    [ "$(colours "$work/first.png")" -gt 64 ] && break
    kill -0 $pid 2>/dev/null || fail "the show ended during the loading bar: $(cat "$work/stderr")"
    sleep 0.25
done
# matches NAME EXPECTED: NAME.png is EXPECTED to 30 dB or more.
matches() {
    local db
    db=$(psnr "$work/$1.png" "$2")
    echo "$1 against $2: $db dB"
    awk -v db="$db" "BEGIN { exit !(db == \"inf\" || db >= 30) }" || fail "$work/$1.png is not $2 ($db dB)"
}
# holds NAME: two screenshots a second apart are the same picture. A busy
# machine may take a few frames to see the key, so a few tries; a show that
# plays on never gives two alike. The bar a key brings up is gone 2.5 s
# after it.
holds() {
    sleep 2.6
    import -window root "$work/$1-2.png"
    for _ in $(seq 1 8); do
        mv "$work/$1-2.png" "$work/$1-1.png"
        sleep 1
        import -window root "$work/$1-2.png"
        if ! differ "$work/$1-1.png" "$work/$1-2.png"; then
            cp "$work/$1-2.png" "$work/$1.png"
            return 0
        fi
    done
    fail "the picture moved while paused ($work/$1-*.png)"
}
holds start
matches start "$work/expected-8.png"
key space
sleep 1.5
key space
holds paused

key Next
pressed=$(now)
changed=""
for _ in $(seq 1 100); do
    import -window root "$work/seek.png"
    if differ "$work/seek.png" "$work/paused.png"; then
        changed=$(awk -v a="$pressed" -v b="$(now)" "BEGIN { printf \"%.2f\", b - a }")
        break
    fi
    sleep 0.05
done
[ -n "$changed" ] || fail "Page Down changed nothing within 5 s"
echo "Page Down: scene 2 on screen $changed s after the key (screenshot time included)"
holds scene2
matches scene2 "$work/expected.png"
key Right
sleep 1
holds later
matches later "$work/expected-$later.png"
key Left
sleep 1
holds back
matches back "$work/expected.png"

key space
sleep 3
key Escape
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || fail "the show exited with status $?"
"$check" "$work/heard.raw" "$work/song.wav" 352000 $((block * 880)) | tee "$work/heard.txt"
long=$(awk "/^silence/ && \$2 >= 1.0" "$work/heard.txt" | wc -l)
[ "$long" = 1 ] || fail "expected one long silence (the pause), heard $long"
' _ "$show" "$check" "$work" "$scene2" "$block" "$later"
