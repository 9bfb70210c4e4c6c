#!/usr/bin/env bash
# Configures and builds QorID into a build folder.
#   scripts/build.sh [BUILD_DIR] [extra cmake options...]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$root/build"}
shift || true
launcher=()
if command -v ccache >/dev/null; then
  # Rebuild only what changed, also from a fresh clone in another folder.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-"$root"}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S "$root" -B "$build_dir" -G "Unix Makefiles" "${launcher[@]}" "$@" >/dev/null
cmake --build "$build_dir" -j"$(nproc)"
