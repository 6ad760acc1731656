# shellcheck shell=bash
# The Linux part of bench/run.sh, which sets dir, top, size, runs, small,
# logsift, make_log and failed: logsift on a large server error log, timed
# against grep and wc on the same file, and on the log of a server that
# crashed, as large, three quarters of it a hole of NUL bytes. Makes the logs
# once (and reuses them), warms the page cache, runs each command a few
# times with its output sent to a file, and prints the best times, the
# rates, the ratios and logsift's peak memory. Sets failed when a target is
# missed.

linux_runs=${runs:-9}  # the machine may be shared: the best of more runs is the steadier figure
logdir=$dir/log-$size
holedir=$dir/log-$size-hole
make_log "$logdir" "$size"
make_log "$holedir" "$size" 1995 $((size / 4 * 3))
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
for ((i = 0; i < linux_runs; ++i)); do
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
awk -v bytes="$bytes" -v lines="$lines" -v count="$count" -v runs="$linux_runs" -v small="$small" \
    -v l="${best[logsift]}" -v g="${best[grep]}" -v w="${best[wc]}" -v kib="${peak[logsift]}" \
    -v h="${best[hole]}" -v hole_bytes="$hole_bytes" -v hole_kib="${peak[hole]}" '
function row(name, s, size) { printf "  %-40s %8.3f s %7.2f GB/s\n", name, s, (size ? size : bytes) / s / 1e9 }
BEGIN {
    printf "Linux: a log of %d bytes, %d lines, %d time changes; best of %d run(s)\n", bytes, lines, count, runs
    row("logsift", l)
    row("LC_ALL=C grep -a -B1 '\''^1\\.1\\.110'\''", g)
    row("wc -l", w)
    row("logsift on the log with a NUL hole", h, hole_bytes)
    rg = l / g; rw = l / w; rh = h / l; mib = (kib > hole_kib ? kib : hole_kib) / 1024
    printf "  logsift / grep   %5.2f   (target at most 0.40)\n", rg
    printf "  logsift / wc -l  %5.2f   (target at most 1.30)\n", rw
    printf "  hole / ordinary  %5.2f   (target at most 2.00)\n", rh
    printf "  logsift peak memory %.1f MiB (target under 8 MiB)\n", mib
    missed = 0
    if (mib >= 8) { print "missed: peak memory"; missed = 1 }
    if (small == "true") { print "small log: the times are not held to the targets"; exit missed }
    if (rg > 0.40) { print "missed: more than 0.40 of grep"; missed = 1 }
    if (rw > 1.30) { print "missed: more than 1.30 times wc -l"; missed = 1 }
    if (rh > 2.0) { print "missed: the hole takes more than twice the ordinary log"; missed = 1 }
    exit missed
}' || failed=1
