#!/bin/sh
# Starts the demo backend of a build folder (default: build) on a free loopback port. Everything
# it prints goes to <build>/demo_backend.log: the listening address, one line per request, and the
# one-time codes that a real guest would get by SMS. It runs in the foreground as the backend
# itself (exec), so whoever starts this script holds the backend's process id.
# VORNEX_DEMO_UPDATE=optional|mandatory also serves an update. Further arguments go to the backend
# (run-demo.sh passes --live-feedback).
set -eu
build="${1:-build}"
[ $# -gt 0 ] && shift
update="${VORNEX_DEMO_UPDATE:-}"
exec "$build/demo_backend" --port 0 ${update:+--update-host "$update"} "$@" >"$build/demo_backend.log" 2>&1
