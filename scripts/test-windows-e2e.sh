#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the end-to-end suite against the Windows build under Wine: the Linux
# build's suite (ZEB_BUILD, default "build") drives zeb.exe, the simulators
# and the test programs of the Windows build (ZEB_WIN_BUILD, default
# "build-win"), which this script builds when they are missing or stale.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build}
winbuild=${ZEB_WIN_BUILD:-build-win}

. scripts/wine-setup.sh

cmake -S . -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZEB_BENCH=OFF >/dev/null
cmake --build "$winbuild" -j "$(nproc)" --target zeb sim_kesp sim_qdxrexec sim_qdx sim_qdxproxy e2e_hold holdfile
cmake -S . -B "$build" >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeb_e2e_tests
# One test at a time: with several process trees of Wine starting at once,
# Wine now and then fails to start a program (the tool's call ends 127, or
# "wine" itself exits 1 with nothing written). Serial runs have shown none.
ZEB_E2E_WINDOWS=$(cd "$winbuild" && pwd) ctest --test-dir "$build" -L e2e -E '^install_' --output-on-failure -j 1
