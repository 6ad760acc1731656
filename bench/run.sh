#!/usr/bin/env bash
# logsift's speed, on Linux and on DOS, on logs of nine shapes
# (bench/make_log.cpp): bench (the benchmark's first log), netware (every
# message 1.1.NN, 0.1 % time changes), netware-1pc and netware-30pc (1 % and
# 30 %), words (word messages, dotted numbers inside), short (2-byte lines),
# long (2,000-byte lines), high (bytes 80h to FFh) and hole (netware, half
# of it a hole of NULs). Prints a row per shape; exits 1 when a target is
# missed, with a "missed:" line naming the shape and the target.
#
# Linux (bench/linux.sh), logsift against LC_ALL=C grep -a -B1 '^1\.1\.110'
# and wc -l on each shape, the page cache warm:
#   every shape but netware-30pc: at most 1.30 times wc -l, 0.40 of grep
#   netware-30pc: at most 0.60 of grep
#   peak resident memory under 8 MiB on every shape
#   logsift built for SSE2 alone, on netware: at most 1.60 times wc -l
#   netware at a quarter of the size: the full size's rate (bytes a second)
#   at least 0.75 of the quarter's
#   logsift's time-change lines those grep finds; on hole, its count the
#   time changes written
# DOS (bench/dos.sh): LOGSIFT.COM in DOSBox at fixed cycles on 2 MiB logs,
# DOSBox's own start (an empty run) taken off, timed against READLOG.COM,
# which only reads the log (bench/readlog.s):
#   bench, netware, netware-1pc, words, long: at most 1.80 times
#   short: at most 2.50 times; high and hole: the ratio shown
#   netware-30pc: the ratio to WRITEFLR.COM (bench/writefloor.s), which
#   reads the log and writes LOGSIFT.COM's output a byte per request,
#   shown, as is the ratio to READLOG.COM
#   LOGSIFT.COM's output that of the Linux logsift on every shape
#   LOGSIFT.COM at most 13,000 bytes
#
#   bench/run.sh [--small] [--linux-only | --dos-only] [--shapes LIST]
#                [--size BYTES] [--runs N] [--dir DIR] [--logsift PROGRAM]
#                [--logsift-narrow PROGRAM] [--logsift-com FILE]
#
#   --small        small logs and one run: checks that the benchmark works;
#                  the times are shown, only the memory, the size, the
#                  matches and the outputs count
#   --linux-only, --dos-only
#                  one part only (without DOSBox the DOS part is left out,
#                  saying so; with --dos-only that is a failure)
#   --shapes       these shapes only, comma separated (default all nine)
#   --size         each Linux log's size in bytes (default 512 MiB)
#   --runs         runs of each command, the best counts (default 11 on
#                  Linux, 5 on DOS, where a run takes a second or two)
#   --dir          where the tools, the logs and the outputs go (default
#                  $TMPDIR/logsift-bench, /tmp when TMPDIR is unset); the
#                  Release builds of logsift go in build-bench/,
#                  build-bench-narrow/ (WIDE_VECTORS=OFF) and
#                  build-bench-dos/ of this checkout, so that checkouts
#                  sharing the logs keep their own
#   --logsift      time this Linux program instead of building one
#   --logsift-narrow
#                  time this program as the SSE2 logsift instead of building
#                  one (with --logsift alone, the SSE2 row is left out)
#   --logsift-com  time this LOGSIFT.COM instead of building one
#   --help         this text, nothing run
#
#   TMPDIR=DIR     the default --dir's place (default /tmp)
#   CXX=PROGRAM    the compiler of the tools (default c++)
#   CI=true        a missing DOSBox fails the DOS part instead of leaving it out
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then  # this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi
export LC_ALL=C  # plain bytes for grep, a decimal point for awk
# Ended by a signal (Ctrl-C, kill, a time limit), the run still takes its
# leavings away on its way out; measure and make_log, and what measure
# runs (DOSBox, logsift), end with this shell of themselves.
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
top=$(cd "$(dirname "$0")/.." && pwd)

usage="usage: bench/run.sh [--small] [--linux-only | --dos-only] [--shapes LIST] [--size BYTES]"
usage+=" [--runs N] [--dir DIR] [--logsift PROGRAM] [--logsift-narrow PROGRAM] [--logsift-com FILE]"
all_shapes=(bench netware netware-1pc netware-30pc words short long high hole)
shapes=("${all_shapes[@]}")
size=$((512 << 20))
runs=
small=false
parts=both
dir=${TMPDIR:-/tmp}/logsift-bench
logsift=
logsift_narrow=
logsift_com=
while (($#)); do
    case $1 in
    --small) small=true; size=$((8 << 20)); runs=1 ;;
    --linux-only) parts=linux ;;
    --dos-only) parts=dos ;;
    --shapes) IFS=, read -r -a shapes <<<"$2"; shift ;;
    --size) size=$2; shift ;;
    --runs) runs=$2; shift ;;
    --dir) dir=$2; shift ;;
    --logsift) logsift=$2; shift ;;
    --logsift-narrow) logsift_narrow=$2; shift ;;
    --logsift-com) logsift_com=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
for shape in "${shapes[@]}"; do
    [[ " ${all_shapes[*]} " == *" $shape "* ]] ||
        { echo "bench/run.sh: no shape $shape (the shapes: ${all_shapes[*]})" >&2; exit 2; }
done
has_shape() { [[ " ${shapes[*]} " == *" $1 "* ]]; }
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# --- the programs: the Linux logsift for both parts (the DOS part compares
# LOGSIFT.COM's output with its own), and the tools
build_logsift() {  # build folder, target, BUILD_DOS, more cmake arguments
    local generator=() folder=$1 target=$2 dos=$3
    shift 3
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$folder" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DBUILD_DOS="$dos" "$@" >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    cmake --build "$folder" --target "$target" >>"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
}
absolute() { echo "$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"; }
given_logsift=$logsift
if [[ -z $logsift ]]; then
    build_logsift "$top/build-bench" logsift OFF
    logsift=$top/build-bench/logsift/logsift
fi
logsift=$(absolute "$logsift")
mkdir -p "$dir/tools"
for tool in make_log measure; do
    if [[ ! -x $dir/tools/$tool || $top/bench/$tool.cpp -nt $dir/tools/$tool ||
          $top/bench/log_writer.h -nt $dir/tools/$tool ]]; then
        "${CXX:-c++}" -O2 -std=c++17 -o "$dir/tools/$tool" "$top/bench/$tool.cpp"
    fi
done

# --- the logs, each made again only when its shape, its size or its
# generator changed
make_log() {  # folder, shape, bytes
    local folder=$1 shape=$2 bytes=$3 stamp
    stamp="$shape $bytes $(cat "$top/bench/make_log.cpp" "$top/bench/log_writer.h" | cksum)"
    if [[ ! -f $folder/SYS\$LOG.ERR || ! -f $folder/made || $(cat "$folder/made") != "$stamp" ]]; then
        mkdir -p "$folder"
        rm -f "$folder/made"
        echo "making the $shape log of $bytes bytes in $folder"
        "$dir/tools/make_log" --shape "$shape" "$folder/SYS\$LOG.ERR" "$bytes" >"$folder/lines"
        echo "$stamp" >"$folder/made"
    fi
}
written_changes() { sed -n 's/^.* \([0-9]*\) time changes$/\1/p' "$1/lines"; }

failed=0
[[ $parts == dos ]] || . "$top/bench/linux.sh"
[[ $parts == linux ]] || . "$top/bench/dos.sh"
exit "$failed"
