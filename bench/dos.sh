# shellcheck shell=bash
# The DOS part of bench/run.sh, which sets dir, top, runs, small, parts,
# logsift, logsift_com, build_logsift, make_log and failed: LOGSIFT.COM in
# DOSBox, timed against READLOG.COM (bench/readlog.s), which opens the log,
# reads it to its end in 512-byte blocks as LOGSIFT.COM does, and does
# nothing else. DOSBox runs at a fixed number of instructions a millisecond,
# as a slow PC would, so the times count the programs' instructions and
# requests. Each run is a DOSBox of its own, timed from its start to its
# end: an empty run (start, mount, exit), READLOG.COM, and LOGSIFT.COM with
# its output redirected to a file; the empty run's best time is taken off
# the others'. Sets failed when a target is missed or an output is wrong.

dos_runs=${runs:-5}
dos_bytes=$((2 << 20))
$small && dos_bytes=$((256 << 10))

dosbox_wanted() {  # false, saying why, when the part cannot run
    if command -v dosbox >/dev/null; then return 0; fi
    case ${CI:-} in
    '' | false | 0) ;;
    *) echo "DOS: DOSBox is missing" >&2; failed=1; return 1 ;;
    esac
    if [[ $parts == dos ]]; then
        echo "DOS: DOSBox is not installed" >&2
        failed=1
    else
        echo "DOS: DOSBox is not installed: the DOS part is left out"
    fi
    return 1
}

dos_part() {
    # --- the programs
    if [[ -z $logsift_com ]]; then
        build_logsift "$top/build-bench-dos" LOGSIFT_com ON
        logsift_com=$top/build-bench-dos/dos/LOGSIFT.COM
    fi
    [[ -f $logsift_com ]] || { echo "DOS: no $logsift_com" >&2; exit 1; }
    local readlog=$dir/tools/READLOG.COM
    if [[ ! -f $readlog || $top/bench/readlog.s -nt $readlog ]]; then
        as --32 -o "$dir/tools/readlog.o" "$top/bench/readlog.s"
        ld -m elf_i386 -Ttext=0x100 --oformat binary -o "$readlog" "$dir/tools/readlog.o"
        rm -f "$dir/tools/readlog.o"
    fi

    # --- drive C: of every run, the log copied in
    local logdir=$dir/dos-log-$dos_bytes run=$dir/dos-run
    make_log "$logdir" "$dos_bytes"
    mkdir -p "$run"
    cp "$logdir/SYS\$LOG.ERR" "$logsift_com" "$readlog" "$run/"
    # DOSBox's HOME, gone after the runs, however they end
    home=$(mktemp -d "$dir/dosbox-home.XXXXXX")
    trap 'rm -rf "$home"' EXIT
    # The tests' DOSBox, at a fixed number of instructions a millisecond
    sed 's/^cycles=.*/cycles=fixed 20000/' "$top/tests/support/dosbox.conf" >"$home/dosbox.conf"

    # --- the runs. Every run ends with the same test of the exit code, so
    # that the empty run does the same work around the program. (DOSBox
    # opens the file of a redirection even when the IF does not hold: an
    # empty RC.TXT is exit code 0.)
    declare -A dos_best=()
    dosbox_run() {  # name, DOS command line or nothing
        local name=$1 seconds _ code
        local commands=(-c "mount c \"$run\"" -c "c:")
        [[ -n $2 ]] && commands+=(-c "$2")
        commands+=(-c "IF ERRORLEVEL 1 ECHO 1 >>RC.TXT" -c "exit")
        rm -f "$run/RC.TXT"
        if ! read -r seconds _ code < <("$dir/tools/measure" "$dir/dosbox.out" "$run" -- \
            env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$home" \
            dosbox -conf "$home/dosbox.conf" "${commands[@]}"); then
            echo "DOS: $name could not be measured" >&2
            exit 1
        fi
        if [[ $code != 0 ]]; then
            echo "DOS: DOSBox ended with exit code $code on $name" >&2
            exit 1
        fi
        if [[ -s $run/RC.TXT ]]; then
            echo "DOS: $name ended with an exit code other than 0" >&2
            exit 1
        fi
        if [[ -z ${dos_best[$name]:-} ]] || awk -v a="$seconds" -v b="${dos_best[$name]}" 'BEGIN { exit !(a < b) }'; then
            dos_best[$name]=$seconds
        fi
    }
    local i
    for ((i = 0; i < dos_runs; ++i)); do
        dosbox_run empty ""
        dosbox_run READLOG.COM READLOG.COM
        dosbox_run LOGSIFT.COM "LOGSIFT.COM >OUT.TXT"
    done

    rm -rf "$home"

    # --- LOGSIFT.COM printed what the Linux logsift prints, but for DOS's
    # line ends and the date and time of the run
    local linux_out=$dir/dos-linux.out
    (cd "$run" && "$logsift") >"$linux_out"
    local date_line='2{/^Output produced on /d;}'
    if ! cmp -s <(sed 's/\r$//' "$run/OUT.TXT" | sed "$date_line") <(sed "$date_line" "$linux_out"); then
        echo "DOS: LOGSIFT.COM's output is not the Linux logsift's ($run/OUT.TXT, $linux_out)" >&2
        failed=1
    fi

    # --- the report
    local count com_bytes
    count=$(sed -n 's/^.* \([0-9]*\) time changes$/\1/p' "$logdir/lines")
    com_bytes=$(stat -c %s "$logsift_com")
    awk -v bytes="$(stat -c %s "$run/SYS\$LOG.ERR")" -v count="$count" -v runs="$dos_runs" -v small="$small" \
        -v e="${dos_best[empty]}" -v r="${dos_best[READLOG.COM]}" -v l="${dos_best[LOGSIFT.COM]}" \
        -v com_bytes="$com_bytes" '
    BEGIN {
        printf "DOS: a log of %d bytes, %d time changes; DOSBox, 386, core=normal, cycles=fixed 20000; best of %d run(s)\n",
            bytes, count, runs
        printf "  %-40s %8.3f s\n", "DOSBox: start, mount, exit", e
        printf "  %-40s %8.3f s   net %6.3f s\n", "READLOG.COM (reads, and nothing else)", r, r - e
        printf "  %-40s %8.3f s   net %6.3f s\n", "LOGSIFT.COM >OUT.TXT", l, l - e
        ratio = r > e ? (l - e) / (r - e) : -1
        if (ratio < 0) printf "  LOGSIFT.COM / READLOG.COM     -   (READLOG.COM no slower than the empty run)\n"
        else printf "  LOGSIFT.COM / READLOG.COM  %5.2f   (target at most 1.80)\n", ratio
        printf "  LOGSIFT.COM %d bytes (target at most 13,000)\n", com_bytes
        missed = 0
        if (com_bytes > 13000) { print "missed: LOGSIFT.COM is larger than 13,000 bytes"; missed = 1 }
        if (small == "true") { print "small log: the times are not held to the targets"; exit missed }
        if (ratio < 0) { print "missed: the log is too small to time READLOG.COM"; missed = 1 }
        else if (ratio > 1.80) { print "missed: LOGSIFT.COM takes more than 1.80 times READLOG.COM"; missed = 1 }
        exit missed
    }' || failed=1
}

if dosbox_wanted; then dos_part; fi
