#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Configures, builds and runs every test. ZEB_BUILD names the build folder
# (default "build"); ZEB_SANITIZE=ON builds with ASan and UBSan; ZEB_FAULTS=ON
# gives the build the fault point that the fault test (tests/faults) needs.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build}
cmake -S . -B "$build" -DZEB_SANITIZE="${ZEB_SANITIZE:-OFF}" -DZEB_FAULTS="${ZEB_FAULTS:-OFF}" >/dev/null
cmake --build "$build" -j "$(nproc)"
ctest --test-dir "$build" --output-on-failure -j "$(nproc)"
