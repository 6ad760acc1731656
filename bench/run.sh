#!/usr/bin/env bash
# logsift on a large server error log, timed against grep and wc on the same
# file. Builds the Linux logsift (Release), makes the log once (and reuses
# it), warms the page cache, runs each command a few times with its output
# sent to a file, and prints the best times, the rates, the ratios and
# logsift's peak memory. Exits 1 when a target is missed:
#   logsift no slower than  LC_ALL=C grep -a -B1 '^1\.1\.110'
#   logsift within 3 times of  wc -l
#   logsift's peak resident memory under 8 MiB
#
#   bench/run.sh [--small] [--size BYTES] [--runs N] [--dir DIR] [--logsift PROGRAM]
#
#   --small     an 8 MiB log and one run: checks that the benchmark works;
#               the times are shown, only the memory and the matches count
#   --size      the log's size in bytes (default 1 GiB)
#   --runs      runs of each command, the best counts (default 5)
#   --dir       where the build, the tools, the log and the outputs go
#               (default $TMPDIR/logsift-bench, /tmp when TMPDIR is unset)
#   --logsift   time this program instead of building one
set -euo pipefail
export LC_ALL=C  # plain bytes for grep, a decimal point for awk
top=$(cd "$(dirname "$0")/.." && pwd)

size=$((1 << 30))
runs=5
small=false
dir=${TMPDIR:-/tmp}/logsift-bench
logsift=
while (($#)); do
    case $1 in
    --small) small=true; size=$((8 << 20)); runs=1 ;;
    --size) size=$2; shift ;;
    --runs) runs=$2; shift ;;
    --dir) dir=$2; shift ;;
    --logsift) logsift=$2; shift ;;
    *) echo "usage: bench/run.sh [--small] [--size BYTES] [--runs N] [--dir DIR] [--logsift PROGRAM]" >&2; exit 2 ;;
    esac
    shift
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# --- the programs
if [[ -z $logsift ]]; then
    generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$dir/build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DBUILD_DOS=OFF >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    cmake --build "$dir/build" --target logsift >>"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    logsift=$dir/build/logsift/logsift
fi
logsift=$(cd "$(dirname "$logsift")" && pwd)/$(basename "$logsift")
mkdir -p "$dir/tools"
for tool in make_log measure; do
    if [[ ! -x $dir/tools/$tool || $top/bench/$tool.cpp -nt $dir/tools/$tool ]]; then
        "${CXX:-c++}" -O2 -std=c++17 -o "$dir/tools/$tool" "$top/bench/$tool.cpp"
    fi
done

# --- the log, made again only when its size or its generator changed
logdir=$dir/log-$size
log=$logdir/SYS\$LOG.ERR
stamp="$size $(cksum <"$top/bench/make_log.cpp")"
if [[ ! -f $log || ! -f $logdir/made || $(cat "$logdir/made") != "$stamp" ]]; then
    mkdir -p "$logdir"
    rm -f "$logdir/made"
    echo "making a log of $size bytes in $logdir"
    "$dir/tools/make_log" "$log" "$size" >"$logdir/lines"
    echo "$stamp" >"$logdir/made"
fi
bytes=$(stat -c %s "$log")

# --- the runs
cat "$log" >/dev/null  # into the page cache
cat "$log" >/dev/null
mkdir -p "$dir/out"
names=(logsift grep wc)
declare -A best peak
for name in "${names[@]}"; do best[$name]=; peak[$name]=0; done
run() {  # name, command...
    local name=$1 seconds kib code
    shift
    if ! read -r seconds kib code < <("$dir/tools/measure" "$dir/out/$name.out" "$logdir" -- "$@"); then
        echo "$name could not be measured" >&2
        exit 1
    fi
    if [[ $code != 0 ]]; then
        echo "$name ended with exit code $code" >&2
        exit 1
    fi
    if [[ -z ${best[$name]} ]] || awk -v a="$seconds" -v b="${best[$name]}" 'BEGIN { exit !(a < b) }'; then
        best[$name]=$seconds
    fi
    ((kib > peak[$name])) && peak[$name]=$kib
    return 0
}
for ((i = 0; i < runs; ++i)); do
    run logsift "$logsift"
    run grep env LC_ALL=C grep -a -B1 '^1\.1\.110' 'SYS$LOG.ERR'
    run wc wc -l 'SYS$LOG.ERR'
done

# --- logsift found what grep found: the count, and the matching lines (the
# log has no two matching lines in a row, so each is printed once)
count=$(tail -n 1 "$dir/out/logsift.out" | sed -n 's/^Network time changes= *\([0-9]*\) $/\1/p')
matches() { LC_ALL=C grep -a '^1\.1\.110' "$1" | tr -d '\r'; }
grep_count=$(matches "$dir/out/grep.out" | wc -l)
failed=0
if [[ $count != "$grep_count" ]]; then
    echo "logsift counted ${count:-nothing}, grep found $grep_count" >&2
    failed=1
elif ! cmp -s <(matches "$dir/out/logsift.out") <(matches "$dir/out/grep.out"); then
    echo "logsift printed other time-change lines than grep found" >&2
    failed=1
fi

# --- the report
lines=$(awk '{ print $1 }' "$dir/out/wc.out")
awk -v bytes="$bytes" -v lines="$lines" -v count="$count" -v runs="$runs" -v small="$small" \
    -v l="${best[logsift]}" -v g="${best[grep]}" -v w="${best[wc]}" -v kib="${peak[logsift]}" '
function row(name, s) { printf "  %-40s %8.3f s %7.2f GB/s\n", name, s, bytes / s / 1e9 }
BEGIN {
    printf "log: %d bytes, %d lines, %d time changes; best of %d run(s)\n", bytes, lines, count, runs
    row("logsift", l)
    row("LC_ALL=C grep -a -B1 '\''^1\\.1\\.110'\''", g)
    row("wc -l", w)
    rg = l / g; rw = l / w; mib = kib / 1024
    printf "  logsift / grep   %5.2f   (target at most 1.00)\n", rg
    printf "  logsift / wc -l  %5.2f   (target at most 3.00)\n", rw
    printf "  logsift peak memory %.1f MiB (target under 8 MiB)\n", mib
    missed = 0
    if (mib >= 8) { print "missed: peak memory"; missed = 1 }
    if (small == "true") { print "small log: the times are not held to the targets"; exit missed }
    if (rg > 1.0) { print "missed: slower than grep"; missed = 1 }
    if (rw > 3.0) { print "missed: more than 3 times wc -l"; missed = 1 }
    exit missed
}' || failed=1
exit "$failed"
