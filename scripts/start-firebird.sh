#!/usr/bin/env bash
# Starts the local Firebird server for the server tests, unless one is
# already listening, and waits until it accepts connections.
set -euo pipefail
port_open() { (exec 3<>/dev/tcp/127.0.0.1/3050) 2>/dev/null; }
if ! port_open; then
  /usr/sbin/fbguard -daemon -forever
fi
for _ in $(seq 1 50); do
  port_open && exit 0
  sleep 0.2
done
echo "The Firebird server did not start" >&2
exit 1
