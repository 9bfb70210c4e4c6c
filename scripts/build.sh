#!/usr/bin/env bash
# Configures and builds QorID into a build folder.
#   scripts/build.sh [--target NAME]... [BUILD_DIR] [extra cmake options...]
# Without --target everything is built. The folder is configured again only
# when the options differ from the last time (cmake itself notices changed
# CMakeLists), so a build with nothing to do takes a second or two.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
targets=()
while [ "${1:-}" = "--target" ]; do
  targets+=(--target "$2")
  shift 2
done
build_dir=${1:-"$root/build"}
shift || true
launcher=()
if command -v ccache >/dev/null; then
  # Rebuild only what changed, also from a fresh clone in another folder.
  export CCACHE_BASEDIR=${CCACHE_BASEDIR:-"$root"}
  # Debug builds carry the build folder in their debug information, which
  # ccache would otherwise hash: another clone or build folder would then
  # never hit the cache.
  export CCACHE_NOHASHDIR=${CCACHE_NOHASHDIR:-1}
  launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
options="-G Unix Makefiles ${launcher[*]} $*"
stamp="$build_dir/.qorid-configured-with"
if [ ! -f "$build_dir/CMakeCache.txt" ] || [ "$(cat "$stamp" 2>/dev/null)" != "$options" ]; then
  cmake -S "$root" -B "$build_dir" -G "Unix Makefiles" "${launcher[@]}" "$@" >/dev/null
  printf '%s' "$options" > "$stamp"
fi
cmake --build "$build_dir" -j"$(nproc)" "${targets[@]}"
