#!/usr/bin/env bash
# Configures and builds QorID into a build folder.
#   scripts/build.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$build_dir" -G "Unix Makefiles" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
