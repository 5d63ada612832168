#!/bin/sh
# Builds the console with warnings as errors and runs every test suite against a real
# (private) Secret Service keyring. Usage: scripts/test.sh [ctest arguments...]
set -eu
cd "$(dirname "$0")/.."
./scripts/bootstrap.sh
cmake -S . -B build-test -DVORNEX_WERROR=ON -DCMAKE_BUILD_TYPE=Debug >/dev/null
cmake --build build-test -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
exec ./scripts/with-keyring.sh ctest --test-dir build-test --output-on-failure "$@"
