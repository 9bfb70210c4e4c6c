#!/usr/bin/env bash
# Checks a built qorid package: the files it must hold, the run-time
# dependencies dpkg-shlibdeps found for the libraries the programs link, the
# desktop entry, and a manual page that documents every command qoridctl
# offers.
#   scripts/check-package.sh qorid_VERSION_amd64.deb
set -euo pipefail
deb=$1
failed=0
fail() { echo "package check: $*" >&2; failed=1; }

files=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for path in ./usr/bin/qorid ./usr/bin/qoridctl ./usr/bin/qorid-fpunit-sim ./usr/bin/qorid-cardwriter-sim ./usr/bin/qorid-ctlservice-sim ./usr/bin/qorid-terminal-sim \
            ./usr/share/applications/qorid.desktop ./usr/share/icons/hicolor/scalable/apps/qorid.svg \
            ./usr/share/man/man1/qoridctl.1.gz ./usr/share/bash-completion/completions/qoridctl; do
  grep -qxF "$path" <<<"$files" || fail "$path is missing"
done
# Nothing of the build (tests, benchmarks, static libraries) is shipped.
if grep -E '_tests$|_bench$|\.a$|/include/' <<<"$files"; then
  fail "build files are in the package"
fi

depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libqt6sql6 libqt6printsupport6 libqt6network6 libqt6serialport6 libfbclient2 libsodium23 libzint \
               libstdc++6 libc6 libqt6sql6-sqlite libqt6sql6-ibase qt6-qpa-plugins libldap; do
  grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb --field "$deb" Architecture)" = amd64 ] || fail "not an amd64 package"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
dpkg-deb --extract "$deb" "$work"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$work/usr/share/applications/qorid.desktop" || fail "the desktop entry is not valid"
fi
man_page=$(zcat "$work/usr/share/man/man1/qoridctl.1.gz")
commands=$(ASAN_OPTIONS=detect_leaks=0 "$work/usr/bin/qoridctl" --help | sed -n 's/^  \([a-z][a-z0-9-]*\( [a-z][a-z0-9-]*\)*\).*/\1/p')
while read -r command; do
  [ -n "$command" ] || continue
  grep -qF "\\fB${command//-/\\-}" <<<"$man_page" || fail "the manual page lacks \"$command\""
done <<<"$commands"
# Font changes are single roff escapes; a doubled backslash shows as text.
if grep -qF '\\f' <<<"$man_page"; then
  fail "the manual page shows escaped font changes as text"
fi
dpkg-deb --field "$deb" Description | grep -q ';' && fail "the description holds list separators: $(dpkg-deb --field "$deb" Description)"
bash -n "$work/usr/share/bash-completion/completions/qoridctl" || fail "the bash completion does not parse"

if [ $failed -ne 0 ]; then
  exit 1
fi
echo "package check: $(basename "$deb") holds its files, depends on $(tr ',' '\n' <<<"$depends" | wc -l) packages"
