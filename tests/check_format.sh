#!/usr/bin/env bash
# Every C++ file of the tree is formatted as .clang-format says. clang-format comes with
# scripts/setup.sh; without it the check fails rather than passes unchecked.
set -euo pipefail
cd "$(dirname "$0")/.."
fmt=${CLANG_FORMAT:-clang-format}
if ! command -v "$fmt" >/dev/null 2>&1; then
  echo "tests/check_format.sh: $fmt not found (scripts/setup.sh installs it)"
  exit 1
fi
mapfile -t files < <(find . \( -path ./build -o -path ./.git \) -prune -o \
                          \( -name '*.cpp' -o -name '*.h' \) -print | sort)
if ! out=$("$fmt" --dry-run -Werror "${files[@]}" 2>&1); then
  echo "not formatted as .clang-format says (clang-format -i FILE mends it):"
  files_off=$(grep -E '^\./[^:]+:[0-9]+:[0-9]+: error' <<<"$out" | cut -d: -f1 | sort -u || true)
  echo "${files_off:-$out}"
  exit 1
fi
echo "${#files[@]} C++ files formatted"
