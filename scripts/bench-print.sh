#!/bin/sh
# Builds and runs the batch-printing benchmark against glabels-3-batch,
# installing glabels first when it is missing. Not part of the CI set-up.
#   scripts/bench-print.sh [BUILD_DIR] [-- print_bench options]
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$here/build-bench"}
[ $# -gt 0 ] && shift
[ "${1:-}" = "--" ] && shift

if ! command -v glabels-3-batch >/dev/null 2>&1; then
    sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y --no-install-recommends glabels
fi

if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release
fi
cmake --build "$build" -j"$(nproc)" --target print_bench
QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen} "$build/bench/print_bench" "$@"
