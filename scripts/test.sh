#!/usr/bin/env bash
# Installs what is needed, builds QorID with the address and undefined-
# behaviour sanitizers, starts a Firebird server and runs the whole test
# suite; then builds the Debian package and checks it.
#   QORID_TEST_BUILD_DIR  build folder (default build-test)
#   QORID_SANITIZE=0      build without the sanitizers
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/check-layers.sh"

# The server tests run against a local Firebird server as SYSDBA.
SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
$SUDO "$root/scripts/start-firebird.sh"
password=$($SUDO sed -n 's/^ISC_PASSWORD="\{0,1\}\([^"]*\)"\{0,1\}$/\1/p' /etc/firebird/3.0/SYSDBA.password)
export QORID_TEST_FB_SERVER=localhost ISC_USER=SYSDBA ISC_PASSWORD="$password"

build_dir=${QORID_TEST_BUILD_DIR:-"$root/build-test"}
sanitize=${QORID_SANITIZE:-1}
if [ "$sanitize" = 1 ]; then
  "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=Debug -DQORID_SANITIZE=ON -DQORID_WERROR=ON
else
  "$root/scripts/build.sh" "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORID_SANITIZE=OFF
fi

# Leaks inside the database client libraries are not ours to fix.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1}
export QT_QPA_PLATFORM=offscreen
(cd "$build_dir" && ctest --output-on-failure -j2 --timeout 600)

deb=$("$root/scripts/package.sh" "${QORID_PACKAGE_BUILD_DIR:-"$root/build-package"}")
"$root/scripts/check-package.sh" "$deb"
