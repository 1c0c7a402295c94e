#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Formats the C++ sources with the repository's .clang-format.
#   bash scripts/format.sh          rewrites the files in place
#   bash scripts/format.sh --check  changes nothing; fails and lists the
#                                   places when a file is not formatted
set -euo pipefail
cd "$(dirname "$0")/.."

if ! command -v clang-format >/dev/null 2>&1; then
  echo "format.sh: clang-format is not installed" >&2
  exit 2
fi

mapfile -t files < <(git ls-files -- src tests sim bench demo fuzz tools | grep -E '\.(cpp|h)$')

case "${1:-}" in
  --check) clang-format --dry-run --Werror "${files[@]}" ;;
  "") clang-format -i "${files[@]}" ;;
  *)
    echo "usage: bash scripts/format.sh [--check]" >&2
    exit 2
    ;;
esac
