#!/usr/bin/env bash
# Checks every C and C++ source of the tree against .clang-format; prints
# what differs and fails if anything does. `clang-format -i FILE` mends one.
set -euo pipefail
cd "$(dirname "$0")/.."
if git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  mapfile -d '' files < <(git ls-files -z -- '*.c' '*.cpp' '*.h')
else
  mapfile -d '' files < <(find . -path ./build\* -prune -o -path ./.git -prune -o \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' \) -print0)
fi
clang-format --dry-run --Werror "${files[@]}"
echo "style: ${#files[@]} files as .clang-format says"
