#!/bin/sh
# Compiles every source that the Windows build builds (src/ and tests/) for a Windows target with
# Debian's MinGW-w64 cross compiler, syntax only, against the installed Qt and library headers
# standing in for the Windows ones: Q_OS_WIN is true and _WIN32 defined, so the Windows branches
# and Windows system headers are compiled. It catches Windows-only compile errors, not
# MSVC-specific ones.
# Usage, from anywhere after a Linux build has configured and run moc:
#   scripts/check-windows-compile.sh [build folder]   (default build-test)
# The include folders and defines come from the build folder's compile_commands.json; the moc
# outputs that test sources include come from its *_autogen folders.
set -eu
cd "$(dirname "$0")/.."
source_dir="$(pwd)"
build="${1:-build-test}"
build="$(cd "$build" && pwd)"
cxx=x86_64-w64-mingw32-g++-posix
jobs=2

command -v "$cxx" >/dev/null || { echo "check-windows-compile: $cxx not found (package g++-mingw-w64-x86-64)"; exit 1; }
[ -f "$build/compile_commands.json" ] || { echo "check-windows-compile: no $build/compile_commands.json"; exit 1; }

work="$build/windows-check"
rm -rf "$work"
mkdir -p "$work/include" "$work/args"
# The libraries that Debian installs straight into /usr/include, linked in one by one, so that
# no glibc header ever stands in for a MinGW one.
for header in nlohmann qt6keychain httplib.h ZXing zlib.h zconf.h; do
    ln -s "/usr/include/$header" "$work/include/$header"
done
cmake -DSOURCE="$source_dir" -DBUILD="$build" -DWORK="$work" -P scripts/check-windows-compile.cmake >/dev/null

# Guard: the setup must really be a Windows one, or every Windows branch goes unchecked.
cat >"$work/guard.cpp" <<'EOF'
#include <QtCore/qglobal.h>
#if !defined(Q_OS_WIN) || !defined(_WIN32) || !defined(UNICODE) || defined(Q_OS_LINUX)
#error "not a Windows target: Q_OS_WIN or _WIN32 undefined"
#endif
EOF
if ! "$cxx" @"$work/guard.rsp" >"$work/guard.log" 2>&1; then
    head -n 20 "$work/guard.log"
    echo "check-windows-compile: the cross compile does not define Q_OS_WIN and _WIN32"
    exit 1
fi

count=$(find "$work/args" -name '*.rsp' | wc -l)
start=$(date +%s)
# Each compile writes its own log; xargs reports any failure in its exit status.
status=0
find "$work/args" -name '*.rsp' | sort | xargs -P"$jobs" -I{} sh -c '"$0" @"$1" >"$1.log" 2>&1' "$cxx" {} || status=$?
elapsed=$(($(date +%s) - start))

if [ "$status" -ne 0 ]; then
    failed=$(grep -l -E 'error|fatal' "$work"/args/*.log || true)
    # Per source: where in our code it went wrong (errors in headers are reported "required
    # from" a line of ours), then the first messages.
    for log in $failed; do
        echo "-- $(basename "$log" .rsp.log)"
        {
            grep -E "^$source_dir/[^:]+:[0-9]+:[0-9]+: +(error|required from here)" "$log" | head -n 5
            grep -E -m 4 "error" "$log"
        } | awk '!seen[$0]++' | cut -c1-400
    done | head -n 80
    echo "check-windows-compile: $(echo "$failed" | grep -c . ) of $count sources fail to compile for Windows (${elapsed} s); logs in $work/args/"
    exit 1
fi
echo "check-windows-compile: $count sources compile for Windows (${elapsed} s)"
