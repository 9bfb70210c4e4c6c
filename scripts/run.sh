#!/usr/bin/env bash
# Installs what is needed, builds the programs and the simulators
# (optimised, without the tests) and starts QorID. On the first run it
# creates a demonstration site in the default settings folder and prints the
# administrator's generated password once. When nothing changed since the last build it starts at once.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build" \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQORID_BUILD_TESTS=OFF -DQORID_BUILD_BENCH=OFF
bin="$root/build/src"

config_dir=${QORID_CONFIG_DIR:-"$HOME/.config/QorID"}
data_dir=${QORID_DATA_DIR:-"$HOME/.local/share/QorID"}
if [ ! -e "$config_dir/QorID.Ini" ]; then
  password=$(head -c 12 /dev/urandom | base64 | tr -d '/+=' | head -c 12)
  password_file=$(mktemp)
  chmod 600 "$password_file"
  printf '%s\n' "$password" > "$password_file"
  "$bin/cli/qoridctl" --config-dir "$config_dir" site create --data-dir "$data_dir" \
      --admin-user ADMIN --admin-password-file "$password_file" --demo >/dev/null
  rm -f "$password_file"
  echo "A demonstration site was created in $data_dir."
  echo "Log in as ADMIN with the password: $password"
  echo "(It is shown this once; keep it.)"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display: starting QorID on a virtual display." >&2
  exec xvfb-run -a "$bin/app/qorid" --config-dir "$config_dir"
fi
exec "$bin/app/qorid" --config-dir "$config_dir"
