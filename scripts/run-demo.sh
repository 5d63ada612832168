#!/bin/sh
# Builds the console and the demo backend, starts the backend on loopback, points the console's
# .env at it and opens the console. The console's keyring lives in build/demo-keyring, so a
# remembered login or session survives restarts of the demo.
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target vornex_dashboard demo_backend

log=build/demo_backend.log
rm -f "$log"
# New feedback every 45 seconds, so that alerts for unhappy guests and the dashboard badge show.
./scripts/demo-backend.sh build --live-feedback &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT INT TERM
url=""
for _ in $(seq 1 50); do
    url=$(sed -n 's/^Demo backend listening on //p' "$log" 2>/dev/null | head -n 1)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || { echo "demo backend did not start; see $log" >&2; exit 1; }
echo "Demo backend at $url (log: $log)"

cat > build/assets/.env <<ENV
API_URL=$url
FRONTEND_URL=$url/web
VERSION_URL=$url/updates
ENABLE_UPDATER=$([ -n "${VORNEX_DEMO_UPDATE:-}" ] && echo true || echo false)
ENV

export VORNEX_KEYRING_DIR="$PWD/build/demo-keyring"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found: opening the console on a virtual X server (xvfb-run)." >&2
    ./scripts/with-keyring.sh xvfb-run -a ./build/vornex_dashboard
else
    ./scripts/with-keyring.sh ./build/vornex_dashboard
fi
