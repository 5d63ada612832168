#!/bin/sh
# Cold start (launch to first paint) of the login screen, against a minimal Qt Widgets window built the same
# way. Prints the median of N runs of each and their ratio. Usage: scripts/bench-startup.sh [N]
set -eu
cd "$(dirname "$0")/.."
runs=${1:-21}
./scripts/bootstrap.sh
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-bench -j"$(nproc)" --target startup_probe minimal_window >/dev/null
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Each program prints the milliseconds from its launch to its first paint.
median_ms() {
    for _ in $(seq 1 "$runs"); do
        VORNEX_LAUNCH_NS=$(date +%s%N) "$@" 2>/dev/null | tail -n 1
    done | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

measure() {
    probe=$(median_ms ./build-bench/startup_probe)
    minimal=$(median_ms ./build-bench/minimal_window)
    echo "console: ${probe} ms  minimal window: ${minimal} ms  ratio: $(awk "BEGIN {printf \"%.2f\", $probe / $minimal}")"
}
if [ -z "${VORNEX_IN_KEYRING_SESSION:-}" ]; then
    exec ./scripts/with-keyring.sh "$0" "$@"
fi
measure
