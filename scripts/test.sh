#!/usr/bin/env bash
# Builds everything (Linux programs, DOS .COM files, tests) and runs every
# test, host and DOS; then the same tests once more in a build with
# AddressSanitizer and UndefinedBehaviorSanitizer, and the fuzz targets for
# a bounded time (FUZZ_SECONDS a target, 30 by default; they run side by
# side).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
sanitized=${SANITIZE_BUILD_DIR:-$build-sanitize}

bash "$top/scripts/setup.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
(cd "$build" && ctest --output-on-failure -j "$(nproc)")

# A sanitizer report ends a program with a code that none of the programs
# has, so that no test can take it for an outcome.
echo "== the tests again under AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S "$top" -B "$sanitized" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSANITIZE=address,undefined -DBUILD_DOS=ON
cmake --build "$sanitized"
(cd "$sanitized" &&
  ASAN_OPTIONS=detect_leaks=1:exitcode=86 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86 \
  ctest --output-on-failure -j "$(nproc)")

echo "== fuzz targets"
FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$build-fuzz} bash "$top/fuzz/run.sh" "${FUZZ_SECONDS:-30}"
