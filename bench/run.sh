#!/usr/bin/env bash
# logsift's speed, on Linux and on DOS. Exits 1 when a target is missed.
#
# Linux (bench/linux.sh): logsift on a large server error log, timed against
# grep and wc on the same file, and on the log of a server that crashed:
#   logsift at most 0.40 of  LC_ALL=C grep -a -B1 '^1\.1\.110'
#   logsift within 1.30 times of  wc -l
#   logsift on the log with the hole within 2 times of the ordinary log
#   logsift's peak resident memory under 8 MiB
# DOS (bench/dos.sh): LOGSIFT.COM in DOSBox at fixed cycles on a 2 MiB log,
# timed against READLOG.COM, which only reads the log (bench/readlog.s):
#   LOGSIFT.COM within 1.80 times of READLOG.COM, DOSBox's own start taken off
#   LOGSIFT.COM's output that of the Linux logsift
#   LOGSIFT.COM at most 13,000 bytes
#
#   bench/run.sh [--small] [--linux-only | --dos-only] [--size BYTES] [--runs N]
#                [--dir DIR] [--logsift PROGRAM] [--logsift-com FILE]
#
#   --small        small logs and one run: checks that the benchmark works;
#                  the times are shown, only the memory, the size, the
#                  matches and the outputs count
#   --linux-only, --dos-only
#                  one part only (without DOSBox the DOS part is left out,
#                  saying so; with --dos-only that is a failure)
#   --size         the Linux log's size in bytes (default 1 GiB)
#   --runs         runs of each command, the best counts (default 9 on
#                  Linux, 5 on DOS, where a run takes a second or two)
#   --dir          where the tools, the logs and the outputs go (default
#                  $TMPDIR/logsift-bench, /tmp when TMPDIR is unset); the
#                  Release builds of logsift go in build-bench/ and
#                  build-bench-dos/ of this checkout, so that checkouts
#                  sharing the logs keep their own
#   --logsift      time this Linux program instead of building one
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
top=$(cd "$(dirname "$0")/.." && pwd)

usage="usage: bench/run.sh [--small] [--linux-only | --dos-only] [--size BYTES] [--runs N] [--dir DIR]"
usage+=" [--logsift PROGRAM] [--logsift-com FILE]"
size=$((1 << 30))
runs=
small=false
parts=both
dir=${TMPDIR:-/tmp}/logsift-bench
logsift=
logsift_com=
while (($#)); do
    case $1 in
    --small) small=true; size=$((8 << 20)); runs=1 ;;
    --linux-only) parts=linux ;;
    --dos-only) parts=dos ;;
    --size) size=$2; shift ;;
    --runs) runs=$2; shift ;;
    --dir) dir=$2; shift ;;
    --logsift) logsift=$2; shift ;;
    --logsift-com) logsift_com=$2; shift ;;
    *) echo "$usage" >&2; exit 2 ;;
    esac
    shift
done
mkdir -p "$dir"
dir=$(cd "$dir" && pwd)

# --- the programs: the Linux logsift for both parts (the DOS part compares
# LOGSIFT.COM's output with its own), and the tools
build_logsift() {  # build folder, target, BUILD_DOS
    local generator=()
    command -v ninja >/dev/null && generator=(-G Ninja)
    cmake -S "$top" -B "$1" "${generator[@]}" -DCMAKE_BUILD_TYPE=Release \
        -DBUILD_TESTING=OFF -DBUILD_DOS="$3" >"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
    cmake --build "$1" --target "$2" >>"$dir/build.log" 2>&1 ||
        { cat "$dir/build.log" >&2; exit 1; }
}
if [[ -z $logsift ]]; then
    build_logsift "$top/build-bench" logsift OFF
    logsift=$top/build-bench/logsift/logsift
fi
logsift=$(cd "$(dirname "$logsift")" && pwd)/$(basename "$logsift")
mkdir -p "$dir/tools"
for tool in make_log measure; do
    if [[ ! -x $dir/tools/$tool || $top/bench/$tool.cpp -nt $dir/tools/$tool ]]; then
        "${CXX:-c++}" -O2 -std=c++17 -o "$dir/tools/$tool" "$top/bench/$tool.cpp"
    fi
done

# --- the logs, each made again only when its size or its generator changed
make_log() {  # folder, bytes, make_log's arguments after FILE and BYTES
    local folder=$1 bytes=$2 stamp
    shift 2
    stamp="$bytes $* $(cksum <"$top/bench/make_log.cpp")"
    if [[ ! -f $folder/SYS\$LOG.ERR || ! -f $folder/made || $(cat "$folder/made") != "$stamp" ]]; then
        mkdir -p "$folder"
        rm -f "$folder/made"
        echo "making a log of $bytes bytes in $folder"
        "$dir/tools/make_log" "$folder/SYS\$LOG.ERR" "$bytes" "$@" >"$folder/lines"
        echo "$stamp" >"$folder/made"
    fi
}

failed=0
[[ $parts == dos ]] || . "$top/bench/linux.sh"
[[ $parts == linux ]] || . "$top/bench/dos.sh"
exit "$failed"
