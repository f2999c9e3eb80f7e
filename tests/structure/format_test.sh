#!/usr/bin/env bash
# Every C++ file of the tree is laid out as .clang-format says (clang-format
# 14), on main as on a branch. data/ is generated and laid out by its
# generators. Exit 77 (skipped) without clang-format 14 or a git checkout.
#   format_test.sh SOURCE_DIR
set -u
source_dir=$1
skip() { echo "SKIPPED: $*"; exit 77; }
command -v clang-format-14 >/dev/null || skip "clang-format-14 is not installed (Debian: clang-format-14)"
cd "$source_dir" || exit 1
git rev-parse --git-dir >/dev/null 2>&1 || skip "$source_dir is not a git checkout"
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' ':!data/')
[ ${#files[@]} -gt 0 ] || { echo "FAIL: no C++ files found"; exit 1; }
bad=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  clang-format-14 --dry-run -Werror "$f" >/dev/null 2>&1 || bad+=("$f")
done
if [ ${#bad[@]} -eq 0 ]; then
  echo "${#files[@]} files laid out"
  exit 0
fi
echo "FAIL: ${#bad[@]} files differ from .clang-format's layout; tools/format.sh lays them out:"
printf '  %s\n' "${bad[@]}" | head -50
exit 1
