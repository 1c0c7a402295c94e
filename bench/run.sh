#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds zeb and the benchmark for speed (Release) and runs the benchmark.
# Arguments are handed to the benchmark, e.g. --repetitions 9.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build-release}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=ON >/dev/null
cmake --build "$build" -j "$(nproc)" --target zeb zeb_bench >/dev/null
exec "$build/bench/zeb_bench" "$@"
