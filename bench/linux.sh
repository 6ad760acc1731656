# shellcheck shell=bash
# The Linux part of bench/run.sh, which sets dir, top, size, runs, small,
# shapes, logsift, logsift_narrow, given_logsift, build_logsift, absolute,
# has_shape, make_log, written_changes and failed: logsift on a log of each
# shape, timed against grep and wc on the same file; the SSE2 logsift and
# the netware log at a quarter of the size beside the netware row. Makes the
# logs once (and reuses them), warms the page cache, runs each command a
# few times with its output sent to a file, and prints the best times, the
# ratios and logsift's peak memory. Sets failed when a target is missed.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then  # run on its own: this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    echo "A part of bench/run.sh, which reads it in: bash bench/run.sh --help"
    [[ ${1:-} == --help || ${1:-} == -h ]]
    exit
fi

linux_runs=${runs:-11}  # the machine may be shared: the best of more runs is the steadier figure
quarter=$((size / 4))
narrow=
if has_shape netware; then
    if [[ -n $logsift_narrow ]]; then
        narrow=$(absolute "$logsift_narrow")
    elif [[ -z $given_logsift ]]; then
        build_logsift "$top/build-bench-narrow" logsift OFF -DWIDE_VECTORS=OFF
        narrow=$top/build-bench-narrow/logsift/logsift
    else
        echo "Linux: --logsift without --logsift-narrow: the SSE2 row is left out"
    fi
fi
for shape in "${shapes[@]}"; do make_log "$dir/log-$size-$shape" "$shape" "$size"; done
has_shape netware && make_log "$dir/log-$quarter-netware" netware "$quarter"

mkdir -p "$dir/out"
declare -A best peak
run() {  # key, folder, command...
    local key=$1 folder=$2 seconds kib code
    shift 2
    if ! read -r seconds kib code < <("$dir/tools/measure" "$dir/out/$key.out" "$folder" -- "$@"); then
        echo "Linux: $key could not be measured" >&2
        exit 1
    fi
    if [[ $code != 0 ]]; then
        echo "Linux: $key ended with exit code $code" >&2
        exit 1
    fi
    if [[ -z ${best[$key]:-} ]] || awk -v a="$seconds" -v b="${best[$key]}" 'BEGIN { exit !(a < b) }'; then
        best[$key]=$seconds
    fi
    ((kib > ${peak[$key]:-0})) && peak[$key]=$kib
    return 0
}
warm() { cat "$1/SYS\$LOG.ERR" >/dev/null; cat "$1/SYS\$LOG.ERR" >/dev/null; }  # into the page cache
summary_count() { tail -n 1 "$1" | sed -n 's/^Network time changes= *\([0-9]*\) $/\1/p'; }

# --- logsift found what grep found: its count, and its time-change lines
# (the second of each three lines it prints) those grep printed, in order;
# a time change right after another one is printed twice by logsift, once
# by grep
check_matches() {  # shape, logsift's output, grep's output
    local count grep_count
    count=$(summary_count "$2")
    grep_count=$(grep -a -c '^1\.1\.110' "$3" || true)
    if [[ $count != "$grep_count" ]]; then
        echo "missed: $1: logsift counted ${count:-nothing}, grep found $grep_count" >&2
        failed=1
    elif ! cmp -s <(awk -v n="$count" 'NR > 3 && NR <= 3 + 3 * n && NR % 3 == 2' "$2" | tr -d '\r') \
        <(grep -a '^1\.1\.110' "$3" | tr -d '\r'); then
        echo "missed: $1: logsift printed other time-change lines than grep found" >&2
        failed=1
    fi
}

rows=()
for shape in "${shapes[@]}"; do
    folder=$dir/log-$size-$shape
    warm "$folder"
    for ((i = 0; i < linux_runs; ++i)); do
        run "$shape-logsift" "$folder" "$logsift"
        run "$shape-grep" "$folder" env LC_ALL=C grep -a -B1 '^1\.1\.110' 'SYS$LOG.ERR'
        run "$shape-wc" "$folder" wc -l 'SYS$LOG.ERR'
        if [[ $shape == netware && -n $narrow ]]; then run netware-narrow "$folder" "$narrow"; fi
    done
    check_matches "$shape" "$dir/out/$shape-logsift.out" "$dir/out/$shape-grep.out"
    # The hole is no line of its own, and no entry lies in it: logsift
    # counts the time changes written around it.
    if [[ $shape == hole ]] && [[ $(summary_count "$dir/out/hole-logsift.out") != "$(written_changes "$folder")" ]]; then
        echo "missed: hole: logsift counted $(summary_count "$dir/out/hole-logsift.out") time changes," \
            "$(written_changes "$folder") were written" >&2
        failed=1
    fi
    row="$shape $(stat -c %s "$folder/SYS\$LOG.ERR") $(written_changes "$folder")"
    rows+=("$row ${best[$shape-logsift]} ${best[$shape-grep]} ${best[$shape-wc]} ${peak[$shape-logsift]}")
done
if [[ -n $narrow ]]; then
    check_matches "netware (SSE2)" "$dir/out/netware-narrow.out" "$dir/out/netware-grep.out"
fi
if has_shape netware; then
    folder=$dir/log-$quarter-netware
    warm "$folder"
    for ((i = 0; i < linux_runs; ++i)); do run netware-quarter "$folder" "$logsift"; done
    check_matches "netware, a quarter" "$dir/out/netware-quarter.out" "$folder/SYS\$LOG.ERR"
fi

# --- the report
printf '%s\n' "${rows[@]}" | awk -v size="$size" -v runs="$linux_runs" -v small="$small" \
    -v narrow="$narrow" -v n="${best[netware-narrow]:-}" -v n_kib="${peak[netware-narrow]:-0}" \
    -v q="${best[netware-quarter]:-}" -v q_kib="${peak[netware-quarter]:-0}" \
    -v q_bytes="$(stat -c %s "$dir/log-$quarter-netware/SYS\$LOG.ERR" 2>/dev/null || echo 0)" '
function miss(what) { missed = missed sprintf("missed: %s\n", what) }
{
    shape = $1; bytes = $2; changes = $3; l = $4; g = $5; w = $6; mib = $7 / 1024
    rw = l / w; rg = l / g; verdict = "met"
    if (shape == "netware") { full_bytes = bytes; full = l; wc_netware = w }
    if (mib >= 8) { miss(sprintf("%s: peak memory %.1f MiB, target under 8 MiB", shape, mib)); verdict = "MISSED" }
    if (small != "true") {
        grep_target = shape == "netware-30pc" ? 0.60 : 0.40
        if (rg > grep_target) {
            miss(sprintf("%s: logsift / grep %.2f, target at most %.2f", shape, rg, grep_target)); verdict = "MISSED"
        }
        if (shape != "netware-30pc" && rw > 1.30) {
            miss(sprintf("%s: logsift / wc -l %.2f, target at most 1.30", shape, rw)); verdict = "MISSED"
        }
    } else if (verdict == "met") verdict = "(small)"
    table = table sprintf("  %-13s %9d %9.3f %8.3f %7.3f %8.2f %8.2f %7.1f  %s\n",
        shape, changes, l, g, w, rw, rg, mib, verdict)
}
END {
    printf "Linux: logs of %d bytes, best of %d run(s), the page cache warm\n", size, runs
    print "  targets: logsift / wc -l at most 1.30, logsift / grep at most 0.40 (netware-30pc:"
    print "  logsift / grep at most 0.60 alone), peak memory under 8 MiB"
    print "  grep: LC_ALL=C grep -a -B1 '\''^1\\.1\\.110'\''"
    printf "  %-13s %9s %9s %8s %7s %8s %8s %7s  %s\n", "shape", "changes", "logsift s", "grep s",
        "wc s", "/ wc -l", "/ grep", "peak MiB", "targets"
    printf "%s", table
    if (narrow != "" && n != "") {
        rn = n / wc_netware; v = rn > 1.60 && small != "true" ? "MISSED" : "met"
        if (v == "MISSED") miss(sprintf("netware: SSE2 logsift / wc -l %.2f, target at most 1.60", rn))
        if (n_kib / 1024 >= 8) { miss(sprintf("netware: SSE2 logsift peak memory %.1f MiB", n_kib / 1024)); v = "MISSED" }
        printf "  SSE2 logsift on netware: %.3f s, / wc -l %.2f (target at most 1.60)  %s\n", n, rn, small == "true" && v == "met" ? "(small)" : v
    }
    if (q != "" && full != "") {
        rq = q_bytes / q; rf = full_bytes / full; lin = rf / rq
        v = lin < 0.75 && small != "true" ? "MISSED" : "met"
        if (v == "MISSED") miss(sprintf("netware: the full size at %.2f of the quarter'\''s rate, target at least 0.75", lin))
        if (q_kib / 1024 >= 8) { miss(sprintf("netware, a quarter: peak memory %.1f MiB", q_kib / 1024)); v = "MISSED" }
        printf "  netware at %d bytes: %.3f s, %.2f GB/s; at %d bytes: %.3f s, %.2f GB/s\n",
            q_bytes, q, rq / 1e9, full_bytes, full, rf / 1e9
        printf "  the full size at %.2f of the quarter'\''s rate (target at least 0.75)  %s\n", lin,
            small == "true" && v == "met" ? "(small)" : v
    }
    if (small == "true") print "  small logs: the times are not held to the targets"
    printf "%s", missed
    exit missed != ""
}' || failed=1
