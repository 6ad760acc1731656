# shellcheck shell=bash
# The DOS part of bench/run.sh, which sets dir, top, runs, small, parts,
# shapes, logsift, logsift_com, build_logsift, make_log, written_changes and
# failed: LOGSIFT.COM in DOSBox on a 2 MiB log of each shape, timed against
# READLOG.COM (bench/readlog.s), which opens the log, reads it to its end in
# 512-byte blocks as LOGSIFT.COM does, and does nothing else; on
# netware-30pc, where the output is large, also against WRITEFLR.COM
# (bench/writefloor.s), which reads the log so and then writes LOGSIFT.COM's
# output a byte per request, as LOGSIFT.COM writes it. DOSBox runs at a
# fixed number of instructions a millisecond, as a slow PC would, so the
# times count the programs' instructions and requests. Each run is a DOSBox
# of its own, timed from its start to its end: an empty run (start, mount,
# exit), the floors, and LOGSIFT.COM with its output redirected to a file;
# the empty run's best time is taken off the others'. Sets failed when a
# target is missed or an output is wrong.
if [[ ${BASH_SOURCE[0]} == "$0" ]]; then  # run on its own: this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    echo "A part of bench/run.sh, which reads it in: bash bench/run.sh --help"
    [[ ${1:-} == --help || ${1:-} == -h ]]
    exit
fi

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

assemble() {  # source, .COM file: made again when the source or a part it includes changed
    if [[ ! -f $2 || $1 -nt $2 || $top/bench/read_log.inc -nt $2 || $top/bench/run_end.inc -nt $2 ]]; then
        as --32 -I "$top/bench" -o "$2.o" "$1"
        ld -m elf_i386 -Ttext=0x100 --oformat binary -o "$2" "$2.o"
        rm -f "$2.o"
    fi
}

dos_part() {
    # --- the programs
    if [[ -z $logsift_com ]]; then
        build_logsift "$top/build-bench-dos" LOGSIFT_com ON
        logsift_com=$top/build-bench-dos/dos/LOGSIFT.COM
    fi
    [[ -f $logsift_com ]] || { echo "DOS: no $logsift_com" >&2; exit 1; }
    local readlog=$dir/tools/READLOG.COM writefloor=$dir/tools/WRITEFLR.COM
    assemble "$top/bench/readlog.s" "$readlog"
    assemble "$top/bench/writefloor.s" "$writefloor"

    local shape
    for shape in "${shapes[@]}"; do make_log "$dir/dos-log-$dos_bytes-$shape" "$shape" "$dos_bytes"; done
    # Drive C: of every run: the programs, and the log of the shape at hand
    local run=$dir/dos-run
    rm -rf "$run"
    mkdir -p "$run"
    cp "$logsift_com" "$run/LOGSIFT.COM"  # whatever its name, the runs call it so
    cp "$readlog" "$writefloor" "$run/"
    # DOSBox's HOME, named for this run and gone after it, however it ends;
    # one that a killed run left (no process of its number runs) goes now
    local left
    for left in "$dir"/dosbox-home.*; do
        [[ -d $left && ! -e /proc/${left##*.} ]] && rm -rf "$left"
    done
    home=$dir/dosbox-home.$$
    rm -rf "$home"
    mkdir "$home"
    trap 'rm -rf "$home"' EXIT
    # The tests' DOSBox, at a fixed number of instructions a millisecond
    sed 's/^cycles=.*/cycles=fixed 20000/' "$top/tests/support/dosbox.conf" >"$home/dosbox.conf"

    # --- the runs. Every run ends with the same test of the exit code, so
    # that the empty run does the same work around the program. (DOSBox
    # opens the file of a redirection even when the IF does not hold: an
    # empty RC.TXT is exit code 0.)
    declare -A dos_best=()
    dosbox_run() {  # key, DOS command line or nothing
        local key=$1 seconds _ code
        local commands=(-c "mount c \"$run\"" -c "c:")
        [[ -n $2 ]] && commands+=(-c "$2")
        commands+=(-c "IF ERRORLEVEL 1 ECHO 1 >>RC.TXT" -c "exit")
        rm -f "$run/RC.TXT"
        if ! read -r seconds _ code < <("$dir/tools/measure" "$dir/dosbox.out" "$run" -- \
            env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy HOME="$home" \
            dosbox -conf "$home/dosbox.conf" "${commands[@]}"); then
            echo "DOS: $key could not be measured" >&2
            exit 1
        fi
        if [[ $code != 0 ]]; then
            echo "DOS: DOSBox ended with exit code $code on $key" >&2
            exit 1
        fi
        if [[ -s $run/RC.TXT ]]; then
            echo "DOS: $key ended with an exit code other than 0" >&2
            exit 1
        fi
        if [[ -z ${dos_best[$key]:-} ]] || awk -v a="$seconds" -v b="${dos_best[$key]}" 'BEGIN { exit !(a < b) }'; then
            dos_best[$key]=$seconds
        fi
    }
    local i row rows=() date_line='2{/^Output produced on /d;}' linux_out=$dir/dos-linux.out
    for shape in "${shapes[@]}"; do
        cp "$dir/dos-log-$dos_bytes-$shape/SYS\$LOG.ERR" "$run/"
        rm -f "$run/OUT.TXT" "$run/FLOOR.TXT" "$run/OUT.REF"
        # What LOGSIFT.COM must print: the Linux logsift's output, with DOS's
        # line ends (and the date and time of another run)
        (cd "$run" && "$logsift") >"$linux_out"
        sed 's/$/\r/' "$linux_out" >"$run/OUT.REF"
        for ((i = 0; i < dos_runs; ++i)); do
            dosbox_run "$shape-empty" ""
            dosbox_run "$shape-READLOG.COM" READLOG.COM
            [[ $shape == netware-30pc ]] && dosbox_run "$shape-WRITEFLR.COM" "WRITEFLR.COM >FLOOR.TXT"
            dosbox_run "$shape-LOGSIFT.COM" "LOGSIFT.COM >OUT.TXT"
        done
        if ! cmp -s <(sed 's/\r$//' "$run/OUT.TXT" | sed "$date_line") <(sed "$date_line" "$linux_out"); then
            cp "$run/OUT.TXT" "$dir/dos-$shape.out"
            cp "$linux_out" "$dir/dos-$shape-linux.out"
            echo "missed: $shape: LOGSIFT.COM's output is not the Linux logsift's" \
                "($dir/dos-$shape.out, $dir/dos-$shape-linux.out)" >&2
            failed=1
        fi
        if [[ $shape == netware-30pc ]] && ! cmp -s "$run/FLOOR.TXT" "$run/OUT.REF"; then
            echo "DOS: WRITEFLR.COM wrote other bytes than OUT.REF holds" >&2
            failed=1
        fi
        row="$shape $(written_changes "$dir/dos-log-$dos_bytes-$shape") ${dos_best[$shape-empty]}"
        row+=" ${dos_best[$shape-READLOG.COM]} ${dos_best[$shape-LOGSIFT.COM]}"
        rows+=("$row ${dos_best[$shape-WRITEFLR.COM]:-0}")
    done

    rm -rf "$home"

    # --- the report
    local com_bytes
    com_bytes=$(stat -c %s "$logsift_com")
    printf '%s\n' "${rows[@]}" | awk -v bytes="$dos_bytes" -v runs="$dos_runs" -v small="$small" \
        -v com_bytes="$com_bytes" '
    function miss(what) { missed = missed sprintf("missed: %s\n", what) }
    {
        shape = $1; changes = $2; e = $3; r = $4 - e; l = $5 - e; f = $6 - e
        target = shape == "short" ? 2.50 : shape ~ /^(bench|netware|netware-1pc|words|long)$/ ? 1.80 : 0
        ratio = r > 0 ? l / r : -1
        verdict = target ? "met" : "(shown)"
        if (ratio < 0) {
            text = "      -"
            if (small != "true") { miss(shape ": the log is too small to time READLOG.COM"); verdict = "MISSED" }
        } else {
            text = sprintf("%7.2f", ratio)
            if (target && ratio > target && small != "true") {
                miss(sprintf("%s: LOGSIFT.COM / READLOG.COM %.2f, target at most %.2f", shape, ratio, target))
                verdict = "MISSED"
            }
        }
        if (small == "true" && verdict == "met") verdict = "(small)"
        table = table sprintf("  %-13s %8d %8.3f %12.3f %12.3f %s %8s  %s\n", shape, changes, e, r, l, text,
            target ? sprintf("%.2f", target) : "-", verdict)
        if (shape == "netware-30pc")
            floor = sprintf("  netware-30pc: WRITEFLR.COM net %.3f s; LOGSIFT.COM / WRITEFLR.COM %s (no target)\n",
                f, f > 0 ? sprintf("%.2f", l / f) : "-")
    }
    END {
        printf "DOS: logs of %d bytes; DOSBox, 386, core=normal, cycles=fixed 20000; best of %d run(s)\n",
            bytes, runs
        print "  net: the time less the empty run'\''s (DOSBox started, drive C: mounted, DOSBox left)"
        printf "  %-13s %8s %8s %12s %12s %7s %8s  %s\n", "shape", "changes", "empty s", "READLOG net",
            "LOGSIFT net", "/ READ", "target", "verdict"
        printf "%s%s", table, floor
        v = com_bytes > 13000 ? "MISSED" : "met"
        if (v == "MISSED") miss(sprintf("LOGSIFT.COM is %d bytes, target at most 13,000", com_bytes))
        printf "  LOGSIFT.COM %d bytes (target at most 13,000)  %s\n", com_bytes, v
        if (small == "true") print "  small logs: the times are not held to the targets"
        printf "%s", missed
        exit missed != ""
    }' || failed=1
}

if dosbox_wanted; then dos_part; fi
