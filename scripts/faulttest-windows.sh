#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Runs the fault test against the Windows build under Wine: a MinGW-w64 build
# with the fault point (ZEB_WIN_FAULTS_BUILD, default "build-win-faults") gives
# zeb.exe, the simulators and the step program; the Linux fault test
# (ZEB_FAULTS_BUILD, default "build-faults") drives them. Under Wine a run
# takes a second or more, so by default every STRIDE-th call (default 20) of
# each service is failed; its arguments go to zeb_faulttest.
#   bash scripts/faulttest-windows.sh [STRIDE] [zeb_faulttest options...]
set -euo pipefail
cd "$(dirname "$0")/.."
stride=${1:-20}
shift || true
build=${ZEB_FAULTS_BUILD:-build-faults}
winbuild=${ZEB_WIN_FAULTS_BUILD:-build-win-faults}

. scripts/wine-setup.sh

cmake -S . -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DZEB_BENCH=OFF -DZEB_FAULTS=ON >/dev/null
cmake --build "$winbuild" -j "$(nproc)" --target zeb faulttest_step sim_kesp sim_qdxrexec sim_qdx sim_qdxproxy
cmake -S . -B "$build" -DZEB_FAULTS=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeb_faulttest
"$build/tests/faults/zeb_faulttest" --windows "$(cd "$winbuild" && pwd)" --stride "$stride" "$@"
