#!/usr/bin/env bash
# The test command: installs what is missing (scripts/setup.sh --tests),
# builds everything (Linux programs, DOS .COM files, tests, the packages)
# and runs every test, host, DOS and package; then the same tests once more
# in a build with AddressSanitizer and UndefinedBehaviorSanitizer, and the
# fuzz targets for a bounded time, side by side (fuzz/run.sh).
#
#   bash scripts/test.sh          everything; --help: this text, nothing run
#
#   JOBS=N                 builds and tests at once (default: the cores)
#   BUILD_DIR=DIR          the plain build (default build/)
#   SANITIZE_BUILD_DIR=DIR the sanitizer build (default BUILD_DIR-sanitize)
#   FUZZ_SECONDS=N         each fuzz target's time (default 30)
#   FUZZ_BUILD_DIR=DIR     the fuzz build (default BUILD_DIR-fuzz)
#   TMPDIR=DIR             where the tests make their folders (default /tmp)
#   CI=true                a missing DOSBox, tmux or lintian fails the tests
#                          instead of skipping them
#
# Every configure names every option the run needs, so that a build folder
# configured otherwise before (by hand, or an older script) is put right; and
# a pass that finds no test fails.
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then  # this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
sanitized=${SANITIZE_BUILD_DIR:-$build-sanitize}
jobs=${JOBS:-$(nproc)}
options=(-G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON -DBUILD_DOS=ON)

bash "$top/scripts/setup.sh" --tests
cmake -S "$top" -B "$build" "${options[@]}" -DSANITIZE=
cmake --build "$build" -j "$jobs"
(cd "$build" && ctest --output-on-failure --no-tests=error -j "$jobs")

# A sanitizer report ends a program with a code that none of the programs
# has, so that no test can take it for an outcome.
# It leaves out the package tests (the packages are made of the plain build)
# and the benchmark's small run (a sanitized logsift holds more memory than
# the benchmark allows).
echo "== the tests again under AddressSanitizer and UndefinedBehaviorSanitizer, but for the package tests and the benchmark"
cmake -S "$top" -B "$sanitized" "${options[@]}" -DSANITIZE=address,undefined
cmake --build "$sanitized" -j "$jobs"
(cd "$sanitized" &&
  ASAN_OPTIONS=detect_leaks=1:exitcode=86 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1:exitcode=86 \
  ctest --output-on-failure --no-tests=error -j "$jobs")

echo "== fuzz targets"
JOBS=$jobs FUZZ_BUILD_DIR=${FUZZ_BUILD_DIR:-$build-fuzz} bash "$top/fuzz/run.sh" "${FUZZ_SECONDS:-30}"
