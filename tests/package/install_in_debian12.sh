#!/usr/bin/env bash
# Installs the package with apt into a fresh Debian 12 minimal root made by
# debootstrap, then, inside it, renders a frame with `dunes frame`, a short
# video with `dunes capture` through the recommended ffmpeg, and asks
# `overthedunes --version`. With OLDER and NEWER (two builds of one source,
# the second the next commit's), OLDER goes in first and NEWER over it,
# as `apt install ./newer.deb` does, and DEB over both. The root is removed
# afterwards.
#   install_in_debian12.sh DEB WORK_DIR [OLDER NEWER]
# The root needs root (chroot); without it, or without debootstrap, the test
# is skipped (status 77). What was downloaded is kept under WORK_DIR/cache:
# the root as debootstrap made it, and the packages apt fetched for ours, so
# that a second run reaches the archive only to refresh its lists.
set -euo pipefail
deb=$(realpath "$1")
work=$(realpath -m "$2")
older=${3:+$(realpath "$3")}
newer=${4:+$(realpath "$4")}
skip() {
    echo "install_in_debian12: skipped: $*"
    exit 77
}
fail() {
    echo "install_in_debian12: $*" >&2
    exit 1
}
[ "$(id -u)" -eq 0 ] || skip "chroot needs root"
command -v debootstrap >/dev/null || skip "no debootstrap (setup.sh installs it)"
[ -f "$deb" ] || fail "no package $deb"

cache=$work/cache
root=$work/root
mkdir -p "$cache/debootstrap" "$cache/archives"
remove_root() {
    # Nothing is mounted inside; --one-file-system would stop rm at any mount
    # all the same.
    [ -d "$root" ] && rm -rf --one-file-system "$root"
    return 0
}
remove_root
trap remove_root EXIT
# Stopped (Ctrl-C, a kill), it still takes the root away.
trap "exit 130" INT
trap "exit 143" TERM
elapsed() { echo "$(($(date +%s) - started)) s"; }
started=$(date +%s)

# The archive this machine installs its own packages from; debootstrap's
# default otherwise.
mirror=""
if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ { uri = $2 } /^Suites:/ && / bookworm( |$)/ { print uri; exit }' /etc/apt/sources.list.d/debian.sources)
fi
if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $3 == "bookworm" { print $2; exit }' /etc/apt/sources.list)
fi

fresh=$cache/bookworm-minbase.tar
if [ ! -f "$fresh" ]; then
    mkdir -p "$root"
    # shellcheck disable=SC2086 # no mirror: debootstrap's default
    debootstrap --variant=minbase --cache-dir="$cache/debootstrap" bookworm "$root" $mirror \
        >"$work/debootstrap.log" 2>&1 || fail "debootstrap failed: $(tail -5 "$work/debootstrap.log")"
    tar -C "$root" --numeric-owner -cf "$fresh.part" . && mv "$fresh.part" "$fresh"
    echo "debootstrap made a Debian 12 minimal root in $(elapsed)"
else
    mkdir -p "$root"
    tar -C "$root" --numeric-owner -xpf "$fresh"
    echo "the Debian 12 minimal root debootstrap made before, unpacked in $(elapsed)"
fi
grep -q '^12\.' "$root/etc/debian_version" || fail "the root is not Debian 12: $(cat "$root/etc/debian_version")"

cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
find "$cache/archives" -name '*.deb' -exec cp {} "$root/var/cache/apt/archives/" \;
# A user's PATH: the games' folder too.
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin:/usr/games HOME=/root DEBIAN_FRONTEND=noninteractive "$@"; }
in_root apt-get update -qq >"$work/apt.log" 2>&1 || fail "apt-get update failed: $(tail -5 "$work/apt.log")"
installed() { in_root dpkg-query -W -f='${Version}' overthedunes; }
if [ -n "$older" ] && [ -n "$newer" ]; then
    cp "$older" "$root/tmp/older.deb"
    cp "$newer" "$root/tmp/newer.deb"
    in_root apt-get install -y -q /tmp/older.deb >>"$work/apt.log" 2>&1 ||
        fail "apt could not install the older build: $(tail -15 "$work/apt.log")"
    in_root apt-get install -y -q /tmp/newer.deb >>"$work/apt.log" 2>&1 ||
        fail "apt could not install the newer build over the older: $(tail -15 "$work/apt.log")"
    [ "$(installed)" = "$(dpkg-deb -f "$newer" Version)" ] ||
        fail "after the newer build, $(installed) is installed, not $(dpkg-deb -f "$newer" Version)"
    [ "$(in_root dunes --version)" = "dunes $(dpkg-deb -f "$newer" Version)" ] ||
        fail "after the newer build, dunes says $(in_root dunes --version)"
    echo "$(dpkg-deb -f "$newer" Version) installed over $(dpkg-deb -f "$older" Version)"
fi
# Over the builds above, DEB is installed whatever their order.
in_root apt-get install -y -q --allow-downgrades "/tmp/$(basename "$deb")" >>"$work/apt.log" 2>&1 ||
    fail "apt could not install the package: $(tail -15 "$work/apt.log")"
[ "$(installed)" = "$(dpkg-deb -f "$deb" Version)" ] || fail "$(installed) is installed, not $(dpkg-deb -f "$deb" Version)"
cp "$root"/var/cache/apt/archives/*.deb "$cache/archives/" 2>/dev/null || true
echo "apt installed $(basename "$deb") with $(grep -c '^Setting up' "$work/apt.log") packages ($(elapsed) so far)"
for recommended in libgl1-mesa-dri libglx-mesa0 ffmpeg; do
    in_root dpkg-query -W -f='${Status}\n' "$recommended" 2>/dev/null | grep -q "install ok installed" ||
        fail "apt left out the recommended $recommended"
done

version=$(in_root overthedunes --version) || fail "overthedunes --version failed in the root"
[ "$version" = "overthedunes $(dpkg-deb -f "$deb" Version)" ] || fail "overthedunes --version says '$version'"
echo "$version"

said=$(in_root sh -c 'cd /tmp && dunes frame --time 20 -o x.png' 2>&1) || fail "dunes frame failed in the root: $said"
echo "$said"
frame=$root/tmp/x.png
[ -f "$frame" ] || fail "dunes frame wrote no x.png"
size=$(identify -format '%wx%h' "$frame") || fail "x.png is not an image"
[ "$size" = 640x480 ] || fail "x.png is $size, not 640x480"
# Scene 2 at 20 s is bright; an empty picture would be black.
mean=$(convert "$frame" -colorspace gray -format '%[fx:int(255*mean)]' info:)
[ "$mean" -gt 40 ] || fail "the frame rendered in the root is nearly black (grey mean $mean)"
cp "$frame" "$work/frame-in-debian12.png"
# A video through the recommended ffmpeg, and the job files beside the guide.
said=$(in_root sh -c 'cd /tmp && dunes capture --to 0.5 --fps 10 --size 64x48 -o x.mkv' 2>&1) ||
    fail "dunes capture failed in the root: $said"
echo "$said"
for file in /usr/games/overthedunes /usr/games/dunes /usr/share/applications/overthedunes.desktop \
    /usr/share/doc/overthedunes/README.md /usr/share/doc/overthedunes/examples/capture-slurm.sh \
    /usr/share/bash-completion/completions/dunes \
    /usr/share/icons/hicolor/256x256/apps/overthedunes.png /usr/share/man/man6/overthedunes.6.gz \
    /usr/share/man/man6/dunes.6.gz /usr/share/metainfo/org.example.overthedunes.metainfo.xml; do
    [ -f "$root$file" ] || fail "the installed package lacks $file"
done
echo "rendered a frame (grey mean $mean) and answered --version in a fresh Debian 12 in $(elapsed)"
