#!/usr/bin/env bash
# The house style (.clang-format) for every C++ file of the repository.
#   format.sh          rewrites the files that differ
#   format.sh --check  lists them and fails, changing nothing
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = --check ]; then
  clang-format --dry-run --Werror "${files[@]}"
else
  clang-format -i "${files[@]}"
fi
