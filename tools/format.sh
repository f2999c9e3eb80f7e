#!/usr/bin/env bash
# Lays out every C++ file of the tree as .clang-format says, leaving data/
# (generated, laid out by its generators) alone.
set -eu
cd "$(dirname "$0")/.."
git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' ':!data/' | xargs -r clang-format-14 -i
