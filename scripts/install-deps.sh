#!/usr/bin/env bash
# Installs every Debian package QorID needs to build, run and test.
# Safe to run again: apt skips what is already there.
set -euo pipefail

packages=(
  build-essential cmake pkg-config git clang-format ccache
  qt6-base-dev qt6-base-dev-tools libqt6sql6-sqlite libqt6sql6-ibase libqt6sql6-odbc tdsodbc libsqliteodbc
  qt6-serialport-dev qt6-multimedia-dev
  libzint-dev mdbtools-dev libxlsxwriter-dev libminizip-dev libsodium-dev libsqlite3-dev
  firebird3.0-server firebird3.0-utils firebird-dev
  libgtest-dev libgmock-dev
  # Directory log-ins link OpenLDAP's client library; the tests run a slapd
  # of their own (never the package's service, which is left unconfigured),
  # with a certificate openssl makes.
  libldap-dev slapd ldap-utils openssl
  fonts-liberation2 fonts-dejavu-core
  xvfb xauth poppler-utils zbar-tools
  libopencv-core-dev libopencv-imgproc-dev libopencv-objdetect-dev opencv-data
  # facedetect ships a portrait and a photograph without a face: the
  # photographs the automatic-framing tests run on.
  facedetect
  dpkg-dev desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  # No directory of the machine's own: slapd installs without a database and
  # its service does not start.
  echo "slapd slapd/no_configuration boolean true" | $SUDO debconf-set-selections
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
