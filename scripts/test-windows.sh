#!/usr/bin/env bash
# Cross-builds zeb.exe and the unit tests with MinGW-w64 and runs the tests
# under Wine. ZEB_BUILD names the build folder (default "build-win").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build-win}

export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# One persistent server for every run; with it running, a run whose output
# is piped does not stall for seconds. It must not hold our output open.
# One that already runs (an earlier call) is kept.
wineserver -p </dev/null >/dev/null 2>&1 || true
# The prefix is made once, before tests may start in parallel.
wine wineboot --init </dev/null >/dev/null 2>&1 || true

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
