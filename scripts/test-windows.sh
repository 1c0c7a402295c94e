#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Cross-builds zeb.exe and the unit tests with MinGW-w64 and runs the tests
# under Wine. ZEB_BUILD names the build folder (default "build-win").
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build-win}

. scripts/wine-setup.sh

cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
