#!/usr/bin/env bash
# Builds the Debian package qorid_<version>_amd64.deb: an optimised build
# without the tests, installed by CPack into the package. Its run-time
# dependencies come from the libraries the programs link (dpkg-shlibdeps).
#   scripts/package.sh [BUILD_DIR]   (default build-package)
# Prints the path of the package.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build_dir=${1:-"$root/build-package"}
"$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Release -DQORID_BUILD_TESTS=OFF -DQORID_BUILD_BENCH=OFF >&2
rm -f "$build_dir"/qorid_*.deb
(cd "$build_dir" && cpack -G DEB >&2)
ls "$build_dir"/qorid_*_amd64.deb
