#!/usr/bin/env bash
# logsift on a large server error log, timed against grep and wc on the same
# file, and on the log of a server that crashed, as large, three quarters of
# it a hole of NUL bytes. Builds the Linux logsift (Release), makes the logs
# once (and reuses them), warms the page cache, runs each command a few
# times with its output sent to a file, and prints the best times, the
# rates, the ratios and logsift's peak memory. Exits 1 when a target is
# missed:
#   logsift no slower than  LC_ALL=C grep -a -B1 '^1\.1\.110'
#   logsift within 3 times of  wc -l
#   logsift on the log with the hole within 2 times of the ordinary log
#   logsift's peak resident memory under 8 MiB
#
#   bench/run.sh [--small] [--size BYTES] [--runs N] [--dir DIR] [--logsift PROGRAM]
#
#   --small     8 MiB logs and one run: checks that the benchmark works;
#               the times are shown, only the memory and the matches count
#   --size      the log's size in bytes (default 1 GiB)
#   --runs      runs of each command, the best counts (default 5)
#   --dir       where the tools, the log and the outputs go (default
#               $TMPDIR/logsift-bench, /tmp when TMPDIR is unset); the
#               Release build of logsift goes in build-bench/ of this
#               checkout, so that checkouts sharing the log keep their own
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
    build=$top/build-bench
    cmake -S "$top" -B "$build" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DBUILD_DOS=OFF >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    cmake --build "$build" --target logsift >>"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    logsift=$build/logsift/logsift
fi
logsift=$(cd "$(dirname "$logsift")" && pwd)/$(basename "$logsift")
mkdir -p "$dir/tools"
for tool in make_log measure; do
    if [[ ! -x $dir/tools/$tool || $top/bench/$tool.cpp -nt $dir/tools/$tool ]]; then
        "${CXX:-c++}" -O2 -std=c++17 -o "$dir/tools/$tool" "$top/bench/$tool.cpp"
    fi
done

# --- the logs, each made again only when its size or its generator changed
make_log() {  # folder, make_log's arguments after FILE and BYTES
    local folder=$1 stamp
    shift
    stamp="$size $* $(cksum <"$top/bench/make_log.cpp")"
    if [[ ! -f $folder/SYS\$LOG.ERR || ! -f $folder/made || $(cat "$folder/made") != "$stamp" ]]; then
        mkdir -p "$folder"
        rm -f "$folder/made"
        echo "making a log of $size bytes in $folder"
        "$dir/tools/make_log" "$folder/SYS\$LOG.ERR" "$size" "$@" >"$folder/lines"
        echo "$stamp" >"$folder/made"
    fi
}
logdir=$dir/log-$size
holedir=$dir/log-$size-hole
make_log "$logdir"
make_log "$holedir" 1995 $((size / 4 * 3))
log=$logdir/SYS\$LOG.ERR
bytes=$(stat -c %s "$log")
hole_bytes=$(stat -c %s "$holedir/SYS\$LOG.ERR")

# --- the runs
for f in "$log" "$holedir/SYS\$LOG.ERR"; do
    cat "$f" >/dev/null  # into the page cache
    cat "$f" >/dev/null
done
mkdir -p "$dir/out"
names=(logsift grep wc hole)
declare -A best peak
for name in "${names[@]}"; do best[$name]=; peak[$name]=0; done
run() {  # name, folder, command...
    local name=$1 folder=$2 seconds kib code
    shift 2
    if ! read -r seconds kib code < <("$dir/tools/measure" "$dir/out/$name.out" "$folder" -- "$@"); then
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
    run logsift "$logdir" "$logsift"
    run grep "$logdir" env LC_ALL=C grep -a -B1 '^1\.1\.110' 'SYS$LOG.ERR'
    run wc "$logdir" wc -l 'SYS$LOG.ERR'
    run hole "$holedir" "$logsift"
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
# The hole is no line of its own, and no entry lies in it: logsift must count
# the time changes that were written around it (grep would hold the hole as
# one line in memory).
hole_count=$(tail -n 1 "$dir/out/hole.out" | sed -n 's/^Network time changes= *\([0-9]*\) $/\1/p')
written=$(sed -n 's/^.* \([0-9]*\) time changes$/\1/p' "$holedir/lines")
if [[ $hole_count != "$written" ]]; then
    echo "logsift counted ${hole_count:-nothing} time changes around the hole, $written were written" >&2
    failed=1
fi

# --- the report
lines=$(awk '{ print $1 }' "$dir/out/wc.out")
awk -v bytes="$bytes" -v lines="$lines" -v count="$count" -v runs="$runs" -v small="$small" \
    -v l="${best[logsift]}" -v g="${best[grep]}" -v w="${best[wc]}" -v kib="${peak[logsift]}" \
    -v h="${best[hole]}" -v hole_bytes="$hole_bytes" -v hole_kib="${peak[hole]}" '
function row(name, s, size) { printf "  %-40s %8.3f s %7.2f GB/s\n", name, s, (size ? size : bytes) / s / 1e9 }
BEGIN {
    printf "log: %d bytes, %d lines, %d time changes; best of %d run(s)\n", bytes, lines, count, runs
    row("logsift", l)
    row("LC_ALL=C grep -a -B1 '\''^1\\.1\\.110'\''", g)
    row("wc -l", w)
    row("logsift on the log with a NUL hole", h, hole_bytes)
    rg = l / g; rw = l / w; rh = h / l; mib = (kib > hole_kib ? kib : hole_kib) / 1024
    printf "  logsift / grep   %5.2f   (target at most 1.00)\n", rg
    printf "  logsift / wc -l  %5.2f   (target at most 3.00)\n", rw
    printf "  hole / ordinary  %5.2f   (target at most 2.00)\n", rh
    printf "  logsift peak memory %.1f MiB (target under 8 MiB)\n", mib
    missed = 0
    if (mib >= 8) { print "missed: peak memory"; missed = 1 }
    if (small == "true") { print "small log: the times are not held to the targets"; exit missed }
    if (rg > 1.0) { print "missed: slower than grep"; missed = 1 }
    if (rw > 3.0) { print "missed: more than 3 times wc -l"; missed = 1 }
    if (rh > 2.0) { print "missed: the hole takes more than twice the ordinary log"; missed = 1 }
    exit missed
}' || failed=1
exit "$failed"
