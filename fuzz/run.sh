#!/usr/bin/env bash
# Builds the fuzz targets with clang and runs each of them: first once on
# every input kept in fuzz/regressions/<target>/, then for SECONDS on its
# committed corpus (fuzz/corpus/<target>/). Fails on a crash, a leak, a
# timeout or a failed check; the input that did it is left under the build
# directory's artifacts/, to be copied into fuzz/regressions/<target>/.
#
#   fuzz/run.sh [SECONDS]          default 30 seconds a target
#   fuzz/run.sh --help             this text, nothing run
#
#   FUZZ_BUILD_DIR=DIR             default build-fuzz beside the tree's build
#   JOBS=N                         compilers at once in the build (default:
#                                  ninja's, about the cores)
#   FUZZ_TARGETS="line_reader ..." only these targets
#   FUZZ_CXX=PROGRAM               the compiler (default clang++)
#   ASAN_OPTIONS, UBSAN_OPTIONS    the sanitizers' (default: every leak and
#                                  fault ends the target)
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then  # this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/.." && pwd)
seconds=${1:-30}
build=${FUZZ_BUILD_DIR:-$top/build-fuzz}
targets=${FUZZ_TARGETS:-"line_reader line_reader_linux scan scan_linux netsim_file clockpush_shell"}

# The longest input each target is given: room past the longest
# workstation file for netsim_file; the others need little.
max_len() {
  case "$1" in
    netsim_file) echo 9000 ;;
    *) echo 4096 ;;
  esac
}

set -- $targets
echo "fuzz: building $# targets with clang in $build, then the kept regression inputs, then" \
  "$*: each for ${seconds} s, side by side (about ${seconds} s in all; logs in $build/TARGET.log)"
CXX=${FUZZ_CXX:-clang++} cmake -S "$here" -B "$build" -G Ninja >/dev/null
cmake --build "$build" ${JOBS:+-j "$JOBS"}

# No leak, no undefined behaviour, no error goes unreported.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:symbolize=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

status=0

# The regression inputs, each as a plain test case.
for t in $targets; do
  kept=("$here/regressions/$t"/*)
  [ -e "${kept[0]}" ] || continue
  cases=()
  for f in "${kept[@]}"; do [ -f "$f" ] && [ "$(basename "$f")" != README.md ] && cases+=("$f"); done
  [ ${#cases[@]} -eq 0 ] && continue
  if "$build/$t" -timeout=10 "${cases[@]}" >"$build/$t.regressions.log" 2>&1; then
    echo "$t: ${#cases[@]} regression inputs passed"
  else
    echo "$t: a regression input failed:"; tail -n 40 "$build/$t.regressions.log"
    status=1
  fi
done

# Fuzzing, the targets side by side. New inputs go to a scratch corpus, so
# the committed one stays small; it is read as a second corpus.
pids=()
fuzzers=()  # ended with the script when a signal ends it (kill, a time limit)
stop() { ((${#fuzzers[@]} == 0)) || kill "${fuzzers[@]}" 2>/dev/null; exit "$1"; }
trap 'stop 129' HUP
trap 'stop 130' INT
trap 'stop 143' TERM
for t in $targets; do
  work="$build/work/$t"
  mkdir -p "$work" "$build/artifacts/$t"
  corpora=("$here/corpus/$t")
  [ -d "$here/regressions/$t" ] && corpora+=("$here/regressions/$t")
  "$build/$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len="$(max_len "$t")" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$t/" "$work" "${corpora[@]}" \
    >"$build/$t.log" 2>&1 &
  pids+=("$t:$!")
  fuzzers+=("$!")
done
for entry in "${pids[@]}"; do
  t=${entry%%:*}
  if wait "${entry#*:}"; then
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$build/$t.log" | grep -o '[0-9]*$' || true)
    echo "$t: ${seconds}s, ${runs:-?} runs, no fault"
  else
    echo "$t: FAILED; the input is in $build/artifacts/$t/:"
    tail -n 60 "$build/$t.log"
    status=1
  fi
done
if [ $status -eq 0 ]; then echo "fuzz: every target clean"; else echo "fuzz: FAILED"; fi
exit $status
