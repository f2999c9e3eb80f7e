#!/usr/bin/env bash
# Builds the Debian package from the build folder as the README says
# (cpack -G DEB), into OUT, twice, and checks it: both builds are the same
# bytes; lintian, pedantic and with information tags, has nothing to say; it
# is laid out as Debian's games are (section games, both programs in
# /usr/games, their manual pages in section 6, the menu entry under Game)
# with the desktop entry (valid), the AppStream metainfo (valid), the icon
# in each size (compressed), the copyright, the changelog (its latest entry
# this version), the README, the capture guide and its job files as
# examples, and the bash completion (which completes the commands and their
# options); its dependencies name what SDL and software rendering need, and
# not libxmp; it recommends ffmpeg for captures.
#   check_package.sh BUILD_DIR OUT_DIR
set -euo pipefail
build=$(realpath "$1")
out=$(realpath -m "$2")
fail() {
    echo "check_package: $*" >&2
    exit 1
}

rm -rf "$out"
mkdir -p "$out"
# A folder of its own, so that a package the user is making in the build
# folder meanwhile is left alone. The times in the package come from the
# changelog unless SOURCE_DATE_EPOCH says otherwise: left to that here.
unset SOURCE_DATE_EPOCH
pack() {
    local into=$1 started
    started=$(date +%s)
    mkdir -p "$into"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$into" >"$into/cpack.log" 2>&1 ||
        fail "cpack failed: $(tail -5 "$into/cpack.log")"
    debs=("$into"/overthedunes_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single overthedunes_VERSION_ARCH.deb in $into"
    echo "built $(basename "${debs[0]}") ($(stat -c %s "${debs[0]}") bytes) in $(($(date +%s) - started)) s"
}
pack "$out"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "overthedunes_${version}_$(dpkg --print-architecture).deb" ] || fail "$(basename "$deb") is not named after its version $version"
# A second build a second later: every time in it is the changelog's, so the
# bytes are the same.
sleep 1
pack "$out/again"
cmp "$deb" "${debs[0]}" || fail "two builds of the package differ ($deb, ${debs[0]})"
echo "a second build gives the same bytes"

# Nothing at all, pedantic and information tags included.
lintian -I --pedantic --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1 ||
    fail "lintian failed: $(cat "$out/lintian.txt")"
said=$(grep -v '^running with root privileges' "$out/lintian.txt" || true)
[ -z "$said" ] || fail "lintian -I --pedantic: $said"
echo "lintian -I --pedantic: nothing to say"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/contents.txt"
icon_sizes="16 24 32 48 64 128 256"
for path in /usr/games/overthedunes /usr/games/dunes \
    /usr/share/applications/overthedunes.desktop \
    /usr/share/metainfo/org.example.overthedunes.metainfo.xml \
    $(for size in $icon_sizes; do echo "/usr/share/icons/hicolor/${size}x${size}/apps/overthedunes.png"; done) \
    /usr/share/man/man6/overthedunes.6.gz /usr/share/man/man6/dunes.6.gz \
    /usr/share/doc/overthedunes/copyright /usr/share/doc/overthedunes/changelog.gz \
    /usr/share/doc/overthedunes/README.md /usr/share/doc/overthedunes/capture.md.gz \
    /usr/share/doc/overthedunes/examples/capture-slurm.sh /usr/share/doc/overthedunes/examples/capture-job.yaml \
    /usr/share/doc/overthedunes/examples/Dockerfile /usr/share/bash-completion/completions/dunes; do
    grep -qx "$path" "$out/contents.txt" || fail "the package lacks $path"
done
# Debian's games: nothing in the ordinary paths, the manual in section 6.
grep -E '^/usr/(bin|sbin)/.|^/usr/share/man/man[0-57-9]/.' "$out/contents.txt" &&
    fail "the package puts a program or a manual page outside the games' places"
[ "$(dpkg-deb -f "$deb" Section)" = games ] || fail "Section is $(dpkg-deb -f "$deb" Section), not games"

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/overthedunes.desktop" || fail "the desktop entry is not valid"
grep -qx 'Icon=overthedunes' "$unpacked/usr/share/applications/overthedunes.desktop" || fail "the desktop entry names another icon"
grep -qx 'Categories=Game;' "$unpacked/usr/share/applications/overthedunes.desktop" || fail "the menu entry is not under Game"
# --no-net: the screenshot's address is checked for its form, not fetched.
appstreamcli validate --no-net "$unpacked/usr/share/metainfo/org.example.overthedunes.metainfo.xml" >"$out/appstream.txt" 2>&1 ||
    fail "appstreamcli validate: $(cat "$out/appstream.txt")"
echo "appstreamcli validate: $(tail -1 "$out/appstream.txt")"
for size in $icon_sizes; do
    icon=$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/overthedunes.png
    got=$(identify -format '%wx%h %[channels]' "$icon") || fail "$icon is not an image"
    [ "$got" = "${size}x${size} srgba" ] || fail "$icon is $got, not ${size}x${size} with alpha"
    # Compressed: under its raw RGBA bytes, which a stored PNG exceeds (the
    # 256 px icon takes 113 KB of 262 KB).
    [ "$(stat -c %s "$icon")" -lt $((size * size * 4)) ] || fail "$icon is not compressed ($(stat -c %s "$icon") bytes)"
done
for page in man6/overthedunes.6.gz man6/dunes.6.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/$page" 2>&1 >/dev/null) || fail "man cannot show $page"
    [ -z "$warnings" ] || fail "$page: $warnings"
done
"$unpacked/usr/games/overthedunes" --version | grep -qx "overthedunes $version" || fail "overthedunes --version does not say $version"
"$unpacked/usr/games/dunes" --version | grep -qx "dunes $version" || fail "dunes --version does not say $version"

# The package names of a relation field, alternatives included.
names() { dpkg-deb -f "$deb" "$1" | tr ',|' '\n\n' | sed 's/^ *//; s/[ (].*//'; }
for needed in libgl1 libsdl2-2.0-0 libc6 libstdc++6; do
    names Depends | grep -qxF "$needed" || fail "Depends lacks $needed: $(dpkg-deb -f "$deb" Depends)"
done
# libxmp is the mixer benchmark's yardstick, never a part of what is shipped.
names Depends | grep -q '^libxmp' && fail "Depends names libxmp: $(dpkg-deb -f "$deb" Depends)"
for wanted in libgl1-mesa-dri libglx-mesa0; do
    names Recommends | grep -qxF "$wanted" || fail "Recommends lacks $wanted: $(dpkg-deb -f "$deb" Recommends)"
done
names Recommends | grep -qxF ffmpeg || fail "Recommends lacks ffmpeg: $(dpkg-deb -f "$deb" Recommends)"
# The changelog's latest entry is this very version.
latest=$(gzip -dc "$unpacked/usr/share/doc/overthedunes/changelog.gz" | head -1)
[[ "$latest" == "overthedunes ($version) "* ]] || fail "the changelog's latest entry is '$latest', not $version"
# The completion offers the commands and each command's options, as the
# program's help names them, and files after an option that takes one.
completes() { # words typed so far (the last being completed); prints what bash offers
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _dunes; printf "%s\n" "${COMPREPLY[@]}"' \
    completes "$unpacked/usr/share/bash-completion/completions/dunes" "$@" | sort | tr '\n' ' '
}
while IFS='|' read -r typed offered; do
  # shellcheck disable=SC2086 # the words as typed
  got=$(cd "$unpacked/usr/share/doc/overthedunes" && completes dunes $typed)
  [ "$got" = "$offered" ] || fail "completing 'dunes $typed' offers '$got', not '$offered'"
done <<'TYPED'
ca|capture 
capture --fp|--fps 
capture --s|--size --ssaa 
song --st|--stems --strict 
texture --time|--time-limit 
capture -o RE|README.md 
TYPED
echo "contents, desktop entry, metainfo, icons, manual pages and dependencies as they should be"
