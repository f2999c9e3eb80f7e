#!/usr/bin/env bash
# The lines a branch changes, against where it left main, are laid out as
# .clang-format says (clang-format 14); the rest of the tree keeps its layout
# until someone touches it. Exit 77 (skipped) without clang-format 14, git or
# a main to compare with.
#   format_test.sh SOURCE_DIR [BASE_REF]
set -u
source_dir=$1
base_ref=${2:-main}
skip() { echo "SKIPPED: $*"; exit 77; }
command -v git-clang-format-14 >/dev/null && command -v clang-format-14 >/dev/null ||
  skip "git-clang-format-14 is not installed (Debian: clang-format-14)"
cd "$source_dir" || exit 1
git rev-parse --git-dir >/dev/null 2>&1 || skip "$source_dir is not a git checkout"
base=$(git merge-base HEAD "$base_ref" 2>/dev/null) || skip "no $base_ref to compare with"
# data/ is generated and laid out by its generators; a file moved unchanged
# keeps its layout (git clang-format would take all of its lines as new).
files=$(git diff --name-status -M "$base" -- '*.cpp' '*.h' ':!data/' | awk '$1 != "D" && $1 != "R100" { print $NF }')
[ -n "$files" ] || { echo "no changed source files"; exit 0; }
# shellcheck disable=SC2086
changes=$(git-clang-format-14 --binary clang-format-14 --extensions cpp,h --diff "$base" -- $files 2>&1)
case "$changes" in
  "" | "no modified files to format" | "clang-format did not modify any files") echo "changed lines laid out"; exit 0 ;;
esac
echo "FAIL: changed lines differ from .clang-format's layout (git clang-format-14 $base fixes them):"
echo "$changes" | head -100
exit 1
