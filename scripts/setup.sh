#!/usr/bin/env bash
# Installs what building needs, from Debian's packages, when it is missing,
# with apt-get (through sudo when not run as root). Safe to run again.
#
#   bash scripts/setup.sh          what the build needs
#   bash scripts/setup.sh --tests  and what the tests need (DOSBox, tmux,
#                                  clang, lintian...)
#   --help                         this text, nothing installed
#
# It takes no variables.
set -euo pipefail
if [[ ${1:-} == --help || ${1:-} == -h ]]; then  # this header, and nothing run
    awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"
    exit 0
fi

need=(cmake ninja-build g++ binutils make libgtest-dev googletest)
if [ "${1:-}" = "--tests" ]; then
  need+=(dosbox dosfstools tmux util-linux)  # dosfstools: the full floppy of the DOS tests
  need+=(clang libclang-rt-14-dev)  # the fuzz targets: libFuzzer and the sanitizer runtimes
  # The packages (the .deb's dependencies found by dpkg-shlibdeps, which
  # CPack finds the programs for with file) and their tests: the zip
  # unpacked, the manual pages rendered, lintian.
  need+=(dpkg-dev file unzip man-db lintian)
fi

missing=()
for pkg in "${need[@]}"; do
  dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || missing+=("$pkg")
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then sudo=""; else sudo="sudo"; fi
echo "Installing: ${missing[*]}"
$sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
$sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
