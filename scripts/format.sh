#!/usr/bin/env bash
# Formats the project's own C++ sources with the root .clang-format (generated code lives in the
# build folders and is left alone): format.sh [--check]
#   --check  changes nothing; lists the files that need formatting and fails if there are any
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
format=$(command -v clang-format || command -v clang-format-14 || true)
if [ -z "$format" ]; then
  echo "format: clang-format not found (Debian package clang-format)" >&2
  exit 1
fi
mapfile -t files < <(git ls-files -- '*.cpp' '*.h' '*.hpp' '*.cc')
if [ "${1:-}" = "--check" ]; then
  "$format" --style=file --dry-run -Werror "${files[@]}"
else
  "$format" --style=file -i "${files[@]}"
fi
