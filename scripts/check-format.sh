#!/usr/bin/env bash
# Fails when a tracked C++ source differs from the committed .clang-format style. The version is
# pinned to the one scripts/bootstrap.sh installs: other versions lay out some constructs
# differently. Fix with: clang-format-14 -i FILE...
set -euo pipefail
cd "$(dirname "$0")/.."
FORMAT=${CLANG_FORMAT:-clang-format-14}
if ! command -v "$FORMAT" >/dev/null; then
    echo "check-format: $FORMAT not found (scripts/bootstrap.sh installs it)" >&2
    exit 2
fi
git ls-files -z '*.cpp' '*.h' '*.hpp' '*.cc' | xargs -0 -r "$FORMAT" --dry-run --Werror
echo "check-format: every source follows .clang-format"
