#!/usr/bin/env bash
# Builds everything (Linux programs, DOS .COM files, tests) and runs every
# test, host and DOS.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}

bash "$top/scripts/setup.sh" --tests
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$build"
cd "$build"
ctest --output-on-failure -j "$(nproc)"
