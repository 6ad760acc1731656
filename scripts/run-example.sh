#!/usr/bin/env bash
# The main job on the bundled example workstation: logsift scans the example
# server's error log, then clockpush sets the simulated server's clock from
# the PC's and shows the table (a second run shows the clocks agreeing).
#
# It builds only the two Linux programs, in a folder of its own
# (build-example/, or EXAMPLE_BUILD_DIR), so that it never changes what the
# test command builds in build/.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${EXAMPLE_BUILD_DIR:-$top/build-example}

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DBUILD_DOS=OFF >/dev/null
cmake --build "$build" --target logsift clockpush >/dev/null

# The simulated server changes its file when its clock is set: work on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$top/examples/workstation.netsim" "$work/"
export NETSIM="$work/workstation.netsim"

echo "== logsift in examples/SYSTEM"
(cd "$top/examples/SYSTEM" && "$build/logsift/logsift") || echo "(logsift ended with $?)"
echo
echo "== clockpush"
"$build/clockpush/clockpush" || echo "(clockpush ended with $?)"
echo
echo "== clockpush again: the server now agrees"
"$build/clockpush/clockpush" || echo "(clockpush ended with $?)"
echo
echo "== what the simulated server received"
grep -E '^(sets|last_set|requests|server_offset|server_clock) ' "$NETSIM" || true
