#!/bin/sh
# Builds the console and a screenshot driver, starts the demo backend and saves a picture of every
# screen and dialog, light and dark, at 1280x800 and 800x600, into <build>/screenshots/, with
# contact-sheet.png showing them all. The console runs offscreen with a private keyring.
# Usage: scripts/screenshots.sh [build folder]   (default build)
set -eu
cd "$(dirname "$0")/.."
build="${1:-build}"
./scripts/bootstrap.sh
# A folder configured before keeps its build type.
if [ -f "$build/CMakeCache.txt" ]; then
    cmake -S . -B "$build" >/dev/null
else
    cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target vornex_screenshots demo_backend

log="$build/demo_backend.log"
rm -f "$log"
# The update host is on so that the driver can also show the start-up update prompt.
VORNEX_DEMO_UPDATE=optional ./scripts/demo-backend.sh "$build" &
backend=$!
trap 'kill $backend 2>/dev/null || true' EXIT INT TERM
url=""
for _ in $(seq 1 50); do
    url=$(sed -n 's/^Demo backend listening on //p' "$log" 2>/dev/null | head -n 1)
    [ -n "$url" ] && break
    sleep 0.1
done
[ -n "$url" ] || { echo "demo backend did not start; see $log" >&2; exit 1; }

out="$build/screenshots"
rm -rf "$out"
QT_QPA_PLATFORM=offscreen ./scripts/with-keyring.sh \
    "$build/vornex_screenshots" --api-url "$url" --demo-log "$log" --out "$out"
