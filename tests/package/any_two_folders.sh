#!/usr/bin/env bash
# Builds the Debian package from copies of the source in two different
# folders, each built in a folder of its own (neither named like the
# other), and checks that the two packages are the same bytes; then builds
# the second again as the next commit's (a build number one higher), whose
# package is newer by dpkg's order. A copy without .git gives the plain
# version. Leaves OUT/older.deb and OUT/newer.deb for the install test.
#   any_two_folders.sh SOURCE_DIR OUT_DIR
set -euo pipefail
source=$(realpath "$1")
out=$(realpath -m "$2")
fail() {
    echo "any_two_folders: $*" >&2
    exit 1
}
rm -rf "$out"
mkdir -p "$out"
started=$(date +%s)
elapsed() { echo "$(($(date +%s) - started)) s"; }

# The tracked files as they are in the working tree, no build folders.
copy() {
    mkdir -p "$1"
    (cd "$source" && git ls-files -z --cached --others --exclude-standard | grep -zv '^build' |
        xargs -0 tar -cf - --ignore-failed-read 2>/dev/null) | tar -C "$1" -xf -
}
unset SOURCE_DATE_EPOCH
build() { # SOURCE BUILD NUMBER: the package, as the README builds it
    local number=${3:+-DDUNES_BUILD_NUMBER=$3}
    rm -f "$2"/overthedunes_*.deb # of an earlier build in the same folder
    cmake -S "$1" -B "$2" -G Ninja -DDUNES_TESTS=OFF -DDUNES_BENCH=OFF $number >"$2.log" 2>&1 &&
        cmake --build "$2" --target package -j2 >>"$2.log" 2>&1 || fail "the build in $2 failed: $(tail -5 "$2.log")"
    debs=("$2"/overthedunes_*.deb)
    [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "no single package in $2"
}
copy "$out/a/src"
copy "$out/elsewhere/b-source"
build "$out/a/src" "$out/a/build" 1
first=${debs[0]}
build "$out/elsewhere/b-source" "$out/elsewhere/b-source/out-of-the-way" 1
second=${debs[0]}
[ "$(basename "$first")" = "$(basename "$second")" ] || fail "$(basename "$first") and $(basename "$second")"
cmp "$first" "$second" || fail "the builds in two folders differ: $first, $second"
echo "$(basename "$first"): the same bytes from two folders ($(elapsed))"
cp "$first" "$out/older.deb"

build "$out/elsewhere/b-source" "$out/elsewhere/b-source/out-of-the-way" 2
newer=$(dpkg-deb -f "${debs[0]}" Version)
older=$(dpkg-deb -f "$first" Version)
[ "$newer" = "1.0.0+git2" ] && [ "$older" = "1.0.0+git1" ] || fail "the versions are $older and $newer"
dpkg --compare-versions "$newer" gt "$older" || fail "$newer is not newer than $older"
cp "${debs[0]}" "$out/newer.deb"
echo "the next build is $newer, newer than $older"

# Without .git and without a number: the plain version.
cmake -S "$out/a/src" -B "$out/plain" -G Ninja -DDUNES_TESTS=OFF -DDUNES_BENCH=OFF >"$out/plain.log" 2>&1 ||
    fail "configuring without .git failed: $(tail -5 "$out/plain.log")"
grep -q 'CPACK_PACKAGE_VERSION "1.0.0"' "$out/plain/CPackConfig.cmake" ||
    fail "a source without .git is not version 1.0.0: $(grep CPACK_PACKAGE_VERSION "$out/plain/CPackConfig.cmake")"
rm -rf "$out/a" "$out/elsewhere" "$out/plain"
echo "reproducible from any folder, newer with each build ($(elapsed))"
