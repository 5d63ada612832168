#!/bin/sh
# Builds and tests the console in four stages; a failure in any stage fails the run.
#  1. The console and its test suites with warnings as errors, every suite run against a real
#     (private) Secret Service keyring.
#  2. Windows, as far as Debian can check it: every source of src/ and tests/ compiled for a
#     Windows target with MinGW-w64 (syntax only, Windows branches on), and the NSIS installer
#     built with makensis around placeholder binaries and inspected.
#  3. The same suites built with AddressSanitizer and UndefinedBehaviorSanitizer (including
#     float-cast-overflow, which GCC leaves out of "undefined"); any report ends the test that
#     hit it. Leak detection is off: Qt and GLib keep memory until exit on purpose.
#  4. libFuzzer targets (clang) for response decoding, the environment-file reader and the URL
#     and query helpers, each run for a bounded time on its seed corpus in fuzz/corpus/; a crash,
#     a hang, a leak or a sanitizer report fails the run.
# The suites mostly wait on timers and sockets: the Windows compile check runs beside the first
# suite run and the fuzzing beside the second, at the lowest priority, so that neither slows a
# suite down; their output follows the suites'.
# Usage: scripts/test.sh [ctest arguments...]   (the arguments go to both ctest runs)
# VORNEX_TEST_BUILD_ROOT puts the three build folders elsewhere (default: the checkout);
# VORNEX_FUZZ_SECONDS sets the time per fuzz target (default 60).
set -eu
cd "$(dirname "$0")/.."
[ "${1:-}" = "--fuzz" ] || ./scripts/bootstrap.sh

root="${VORNEX_TEST_BUILD_ROOT:-.}"
jobs="$(nproc)"
export QT_QPA_PLATFORM=offscreen

# Builds the fuzz targets and runs the three side by side: each is bounded by time, not by the
# number of inputs.
fuzz_all() {
    CXX=clang++ cmake -S fuzz -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=Debug >/dev/null
    cmake --build "$root/build-fuzz" -j"$jobs" >"$root/build-fuzz/build.log" 2>&1 || {
        tail -n 60 "$root/build-fuzz/build.log"
        return 1
    }
    runs=""
    for target in json env_file url; do
        work="$root/build-fuzz/run/$target"
        rm -rf "$work"
        mkdir -p "$work/corpus" "$work/artifacts"
        # New inputs go to the scratch corpus; the seeds in the repository are only read.
        "$root/build-fuzz/fuzz_$target" -max_total_time="${VORNEX_FUZZ_SECONDS:-60}" -timeout=10 \
            -rss_limit_mb=2048 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
            "$work/corpus" "fuzz/corpus/$target" >"$work/log" 2>&1 &
        runs="$runs $!:$target"
    done
    failed=0
    for run in $runs; do
        target=${run#*:}
        work="$root/build-fuzz/run/$target"
        if wait "${run%%:*}"; then
            echo "fuzz_$target: $(grep -m1 '^stat::number_of_executed_units' "$work/log" | sed 's/.*: *//') inputs, no finding"
        else
            tail -n 60 "$work/log"
            echo "fuzz_$target failed; the input that failed is in $work/artifacts/"
            failed=1
        fi
    done
    return "$failed"
}

# Inner step, started below at low priority: the fuzzing alone.
if [ "${1:-}" = "--fuzz" ]; then
    fuzz_all
    exit
fi

echo "== 1/4: build and test (warnings as errors)"
# Line tables only (-g1): enough for every trace a failure prints, and far less to write and link.
cmake -S . -B "$root/build-test" -DVORNEX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build "$root/build-test" -j"$jobs"
nice -n 19 ./scripts/check-windows-compile.sh "$root/build-test" >"$root/build-test/windows-check.log" 2>&1 &
windows_check=$!
suites=0
./scripts/with-keyring.sh ctest --test-dir "$root/build-test" --output-on-failure "$@" || suites=$?

echo "== 2/4: Windows: cross-compile check and installer"
windows=0
wait "$windows_check" || windows=$?
cat "$root/build-test/windows-check.log"
[ "$suites" -eq 0 ] || exit "$suites"
[ "$windows" -eq 0 ] || exit "$windows"
./scripts/check-windows-installer.sh

echo "== 3/4: build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
sanitizers="-fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all -fno-omit-frame-pointer"
cmake -S . -B "$root/build-asan" -DVORNEX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 \
    -DCMAKE_CXX_FLAGS="$sanitizers" -DCMAKE_EXE_LINKER_FLAGS="$sanitizers" >/dev/null
cmake --build "$root/build-asan" -j"$jobs"
nice -n 19 ./scripts/test.sh --fuzz >"$root/build-asan/fuzz.log" 2>&1 &
fuzzing=$!
suites=0
ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 \
    UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    ./scripts/with-keyring.sh ctest --test-dir "$root/build-asan" --output-on-failure "$@" || suites=$?

echo "== 4/4: fuzzing"
fuzz=0
wait "$fuzzing" || fuzz=$?
cat "$root/build-asan/fuzz.log"
[ "$suites" -eq 0 ] || exit "$suites"
exit "$fuzz"
