#!/bin/sh
# The console's performance figures from a Release build (build-bench/), as one table, each figure
# with its target and whether it meets it:
#  - start to the first painted login screen, and peak memory up to that paint, each as a ratio to
#    a minimal Qt Widgets window built alongside; runs alternate (console, minimal, floor, ...),
#    medians; the floor is that minimal window after only the credential-store reads the start-up
#    order requires, its first frame readied during them as the console does (keyring_floor), for
#    reference: no start-up can be faster than it;
#  - 100,000 feedback entries decoded and their first cards painted, and the memory the list keeps
#    as it scrolls past them (bench_feedback_list);
#  - a keystroke's re-filtering of 10,000 and of 100,000 feedback entries, the slowest of several
#    queries (bench_feedback_search);
#  - the four analytics pages from a year of data (bench_analytics); one QR card PNG
#    (bench_qr_card);
#  - the longest stall of the UI thread along the manager journey (tst_journeys managerJourney,
#    against the demo backend).
# The QBENCHMARK figures are QtTest's medians of several walltime measurements.
# Usage: scripts/bench.sh [start-up runs of each program, default 21]
set -eu
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build-bench"
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"

# Inner step, run inside a private keyring session: alternating cold starts of the probe, the
# minimal window and the floor, one "<ms> <peak KB>" line per run into <folder>/console,
# <folder>/minimal and <folder>/floor.
if [ "${1:-}" = "--startup-runs" ]; then
    i=0
    while [ "$i" -lt "$2" ]; do
        VORNEX_LAUNCH_NS=$(date +%s%N) "$build/startup_probe" 2>/dev/null | tail -n 1 >>"$3/console"
        VORNEX_LAUNCH_NS=$(date +%s%N) "$build/minimal_window" 2>/dev/null | tail -n 1 >>"$3/minimal"
        VORNEX_LAUNCH_NS=$(date +%s%N) "$build/keyring_floor" 2>/dev/null | tail -n 1 >>"$3/floor"
        i=$((i + 1))
    done
    exit 0
fi

runs=${1:-21}
./scripts/bootstrap.sh
jobs="$(nproc)"
cmake -S . -B "$build" -DVORNEX_WERROR=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$jobs" --target startup_probe minimal_window keyring_floor bench_feedback_list bench_analytics \
    bench_qr_card bench_feedback_search >/dev/null
journey_state=missing
if [ -f tests/tst_journeys.cpp ]; then
    if cmake --build "$build" -j"$jobs" --target tst_journeys >"$build/tst_journeys.build.log" 2>&1; then
        journey_state=built
    else
        journey_state=broken
    fi
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

# Median of column <n> of a file of numbers.
median() {
    awk -v c="$2" '$c != "" {print $c}' "$1" | sort -n | awk '{a[NR]=$1} END {if (NR) print a[int((NR+1)/2)]}'
}

# A QBENCHMARK figure in ms: <csv> <function> [tag], the median of -median runs as QtTest reports it;
# without a tag, the slowest of the function's data rows.
bench_ms() {
    awk -F, -v f="\"$2\"" -v t="\"${3:-}\"" '$1 == f && ($2 == t || t == "\"\"") {print $4}' "$1" | sort -n | tail -n 1
}

# The slowest data row of a function whose tag begins with <prefix> (tags may hold commas, so
# the figure is counted from the end): <csv> <function> <prefix>.
bench_ms_from() {
    awk -F, -v f="\"$2\"" -v p="\"$3" '$1 == f && index($2, p) == 1 {print $(NF - 2)}' "$1" | sort -n | tail -n 1
}

# Runs a benchmark executable: its CSV result file, and its text log for anything else it prints.
run_bench() {
    name=$1
    shift
    "$build/tests/$name" -median 5 "$@" -o "$work/$name.csv,csv" -o "$work/$name.txt,txt" >/dev/null 2>&1 || {
        echo "$name failed:" >&2
        cat "$work/$name.txt" >&2
        exit 1
    }
}

# Table rows: figure | measured | target | meets.
row() {
    printf '| %s | %s | %s | %s |\n' "$1" "$2" "$3" "$4"
}
meets() { # <condition for awk>
    if awk "BEGIN {exit !($1)}"; then echo yes; else echo NO; fi
}

echo "Measuring start-up ($runs runs each, alternating)..." >&2
./scripts/with-keyring.sh "$root/scripts/bench.sh" --startup-runs "$runs" "$work"
console_ms=$(median "$work/console" 1)
minimal_ms=$(median "$work/minimal" 1)
console_kb=$(median "$work/console" 2)
minimal_kb=$(median "$work/minimal" 2)
floor_ms=$(median "$work/floor" 1)
floor_kb=$(median "$work/floor" 2)

echo "Running the benchmarks..." >&2
run_bench bench_feedback_list decodeAndShow scrollPastEntries
run_bench bench_analytics
run_bench bench_qr_card encodeAndRenderPng
run_bench bench_feedback_search refilter
feedback_ms=$(bench_ms "$work/bench_feedback_list.csv" "decodeAndShow" "100000")
# Resident memory at the end of the list, less a tenth of the way down.
growth_kb=$(sed -n 's/.*resident memory growth from a tenth of the way to the end of [0-9]* entries: \(-\{0,1\}[0-9]*\) KB.*/\1/p' \
    "$work/bench_feedback_list.txt" | tail -n 1)
analytics_ms=$(bench_ms "$work/bench_analytics.csv" "buildFourPages")
qr_ms=$(bench_ms "$work/bench_qr_card.csv" "encodeAndRenderPng")
search_10k_ms=$(bench_ms_from "$work/bench_feedback_search.csv" "refilter" "10000 ")
search_100k_ms=$(bench_ms_from "$work/bench_feedback_search.csv" "refilter" "100000 ")

stall_ms=""
case $journey_state in
missing) stall_text="not measured (tst_journeys missing)" ;;
broken) stall_text="not measured (tst_journeys does not build: $build/tst_journeys.build.log)" ;;
built)
    echo "Running the manager journey..." >&2
    if ./scripts/with-keyring.sh env VORNEX_REPORT_STALL=1 VORNEX_SOURCE_DIR="$root" \
        VORNEX_DEMO_BACKEND="$build/demo_backend" "$build/tests/tst_journeys" managerJourney >"$work/journey.txt" 2>&1; then
        stall_ms=$(sed -n 's/^longest UI stall: \([0-9]*\) ms$/\1/p' "$work/journey.txt" | tail -n 1)
        stall_text=${stall_ms:+$stall_ms ms}
        stall_text=${stall_text:-"not measured (no stall line)"}
    else
        cp "$work/journey.txt" "$build/tst_journeys.log"
        stall_text="not measured (managerJourney failed: $build/tst_journeys.log)"
    fi
    ;;
esac

ratio() { awk "BEGIN {printf \"%.2f\", $1 / $2}"; }
start_ratio=$(ratio "$console_ms" "$minimal_ms")
memory_ratio=$(ratio "$console_kb" "$minimal_kb")
floor_ratio=$(ratio "$floor_ms" "$minimal_ms")
floor_memory_ratio=$(ratio "$floor_kb" "$minimal_kb")
mb() { awk "BEGIN {printf \"%.1f MB\", $1 / 1024}"; }

echo
row "Figure" "Measured" "Target" "Meets"
row "---" "---" "---" "---"
row "Start to the painted login screen" "${start_ratio}× (${console_ms} ms vs ${minimal_ms} ms)" "≤ 1.5×" \
    "$(meets "$start_ratio <= 1.5")"
row "Peak memory up to that paint" "${memory_ratio}× ($(mb "$console_kb") vs $(mb "$minimal_kb"))" "≤ 1.5×" \
    "$(meets "$memory_ratio <= 1.5")"
row "Floor: the minimal window after the start-up's credential-store reads" \
    "${floor_ratio}× (${floor_ms} ms), memory ${floor_memory_ratio}× ($(mb "$floor_kb"))" "for reference" "-"
row "100,000 feedback entries decoded, first cards painted" "$(printf %.0f "$feedback_ms") ms" "< 300 ms" \
    "$(meets "$feedback_ms < 300")"
row "Feedback list memory, scrolled on past 90,000 of 100,000 entries" "${growth_kb} KB more than at the first 10,000" \
    "flat (< 1 MB)" "$(meets "$growth_kb < 1024")"
row "A keystroke re-filters 10,000 feedback entries" "$(printf %.2f "$search_10k_ms") ms" "< 5 ms" \
    "$(meets "$search_10k_ms < 5")"
row "A keystroke re-filters 100,000 feedback entries" "$(printf %.1f "$search_100k_ms") ms" "< 50 ms" \
    "$(meets "$search_100k_ms < 50")"
row "Analytics pages from a year of data" "$(printf %.1f "$analytics_ms") ms" "< 50 ms" "$(meets "$analytics_ms < 50")"
row "One QR card PNG" "$(printf %.1f "$qr_ms") ms" "< 150 ms" "$(meets "$qr_ms < 150")"
if [ -n "$stall_ms" ]; then
    row "Longest UI stall, manager journey" "$stall_text" "< 50 ms" "$(meets "$stall_ms < 50")"
else
    row "Longest UI stall, manager journey" "$stall_text" "< 50 ms" "-"
fi
