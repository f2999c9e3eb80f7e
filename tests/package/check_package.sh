#!/usr/bin/env bash
# Builds the Debian package from the build folder as the README says
# (cpack -G DEB), into OUT, and checks it: lintian finds no error and no
# warning; it holds both programs in the path, the desktop entry (valid),
# the icon in each size, the manual pages, the copyright and the changelog;
# its dependencies name what SDL and software rendering need, and not
# libxmp.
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
started=$(date +%s)
# A folder of its own, so that a package the user is making in the build
# folder meanwhile is left alone.
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 || fail "cpack failed: $(tail -5 "$out/cpack.log")"
debs=("$out"/overthedunes_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single overthedunes_VERSION_ARCH.deb in $out"
deb=${debs[0]}
version=$(dpkg-deb -f "$deb" Version)
[ "$(basename "$deb")" = "overthedunes_${version}_$(dpkg --print-architecture).deb" ] || fail "$(basename "$deb") is not named after its version $version"
echo "built $(basename "$deb") ($(stat -c %s "$deb") bytes) in $(($(date +%s) - started)) s"

# Errors and warnings fail; information and pedantic notes do not.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb" >"$out/lintian.txt" 2>&1; then
    fail "lintian: $(grep -v '^running with root' "$out/lintian.txt")"
fi
grep -E '^[EW]:' "$out/lintian.txt" && fail "lintian reports errors or warnings"
echo "lintian: no error, no warning"

dpkg-deb -c "$deb" | awk '{print $NF}' | sed 's|^\./|/|' >"$out/contents.txt"
for path in /usr/bin/overthedunes /usr/bin/dunes \
    /usr/share/applications/overthedunes.desktop \
    /usr/share/icons/hicolor/48x48/apps/overthedunes.png \
    /usr/share/icons/hicolor/64x64/apps/overthedunes.png \
    /usr/share/icons/hicolor/128x128/apps/overthedunes.png \
    /usr/share/icons/hicolor/256x256/apps/overthedunes.png \
    /usr/share/man/man6/overthedunes.6.gz /usr/share/man/man1/dunes.1.gz \
    /usr/share/doc/overthedunes/copyright /usr/share/doc/overthedunes/changelog.gz; do
    grep -qx "$path" "$out/contents.txt" || fail "the package lacks $path"
done

unpacked=$out/unpacked
dpkg-deb -x "$deb" "$unpacked"
desktop-file-validate "$unpacked/usr/share/applications/overthedunes.desktop" || fail "the desktop entry is not valid"
grep -qx 'Icon=overthedunes' "$unpacked/usr/share/applications/overthedunes.desktop" || fail "the desktop entry names another icon"
for size in 48 64 128 256; do
    icon=$unpacked/usr/share/icons/hicolor/${size}x${size}/apps/overthedunes.png
    got=$(identify -format '%wx%h %[channels]' "$icon") || fail "$icon is not an image"
    [ "$got" = "${size}x${size} srgba" ] || fail "$icon is $got, not ${size}x${size} with alpha"
done
for page in man6/overthedunes.6.gz man1/dunes.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$unpacked/usr/share/man/$page" 2>&1 >/dev/null) || fail "man cannot show $page"
    [ -z "$warnings" ] || fail "$page: $warnings"
done
"$unpacked/usr/bin/overthedunes" --version | grep -qx "overthedunes $version" || fail "overthedunes --version does not say $version"
"$unpacked/usr/bin/dunes" --version | grep -qx "dunes $version" || fail "dunes --version does not say $version"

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
echo "contents, desktop entry, icons, manual pages and dependencies as they should be"
