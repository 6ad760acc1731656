#!/usr/bin/env bash
# The main job on the bundled example workstation: logsift scans the example
# server's error log, then clockpush sets the simulated server's clock from
# the PC's and shows the table (a second run shows the clocks agreeing).
#
# It builds only the two Linux programs, in a folder of its own, so that it
# never changes what the test command builds in build/, and runs them on a
# copy of the example workstation, made under TMPDIR (default /tmp).
#
#   bash scripts/run-example.sh    the job; --help: this text, nothing run
#
#   EXAMPLE_BUILD_DIR=DIR  the build (default build-example/)
#   TMPDIR=DIR             where the copy goes (default /tmp)
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then  # this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
top=$(cd "$(dirname "$0")/.." && pwd)
build=${EXAMPLE_BUILD_DIR:-$top/build-example}

bash "$top/scripts/setup.sh"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF -DBUILD_DOS=OFF >/dev/null
cmake --build "$build" --target logsift clockpush >/dev/null

# The simulated server changes its file when its clock is set: work on a copy.
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
trap 'exit 129' HUP  # ended by a signal, the copy still goes on the way out
trap 'exit 130' INT
trap 'exit 143' TERM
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
