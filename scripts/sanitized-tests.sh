#!/usr/bin/env bash
# The whole unit-test suite in the sanitizer build (ASan + LSan + UBSan), with the third-party
# leak suppressions of scripts/sanitizers/lsan.supp. Builds only the tests and what they start
# (the game executable and its assets); scripts/soak.sh reuses the same build.
#
#   scripts/sanitized-tests.sh [BUILD] [JOBS]     defaults: build-sanitize nproc
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${1:-$ROOT/build-sanitize}"
JOBS="${2:-$(nproc)}"
source "$ROOT/scripts/sanitizers/common.sh"

sanitize_configure "$BUILD"
mapfile -t tests < <(cmake --build "$BUILD" --target help | sed -n 's/^\.\.\. \(test_[A-Za-z0-9_]*\)$/\1/p')
if [ ${#tests[@]} -eq 0 ]; then
  echo "sanitized-tests: no test targets in $BUILD" >&2
  exit 1
fi
cmake --build "$BUILD" -j"$JOBS" --target tappori tappori_assets "${tests[@]}" >"$BUILD/build-tests.log" 2>&1 ||
  { tail -n 40 "$BUILD/build-tests.log"; echo "sanitized-tests: the build failed (log: $BUILD/build-tests.log)" >&2; exit 1; }
cd "$BUILD"
sanitize_run ctest --output-on-failure -j"$JOBS" --timeout 600
