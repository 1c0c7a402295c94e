#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What making each request's "wait" reach the disk costs per request:
#  1. zeb_bench_sync rewrites state words in place with and without
#     fdatasync, in the folder of the benchmark's request files, then hands
#     files over (last write and rename) with and without the sync of the
#     file before the rename and of the folder after it: the cost per
#     asynchronous hand-over and per finished file;
#  2. zeb_bench runs zeb on trivial requests twice: as it is, and with
#     fdatasync made a no-op by a preloaded shim; the difference in zeb's
#     cost per request is what the sync costs zeb.
# Needs a C compiler for the shim. Arguments go to zeb_bench (e.g.
# --requests 300 --repetitions 3); ZEB_BUILD names the build (default
# build-release, built here as bench/run.sh builds it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${ZEB_BUILD:-build-release}
if [ -z "${ZEB_BUILD:-}" ]; then
  cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=ON >/dev/null
  cmake --build "$build" -j "$(nproc)" --target zeb zeb_bench zeb_bench_sync >/dev/null
fi
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
printf 'int fdatasync(int fd) { (void)fd; return 0; }\n' >"$scratch/nosync.c"
cc -shared -fPIC -o "$scratch/nosync.so" "$scratch/nosync.c"

echo "=== state writes and hand-overs alone (folder $build/bench)"
"$build/bench/zeb_bench_sync" --requests 300 --repetitions 3 --dir "$build/bench"
echo "=== zeb, each \"wait\" synced"
"$build/bench/zeb_bench" "$@" | grep -i "per request"
echo "=== zeb, fdatasync a no-op"
LD_PRELOAD="$scratch/nosync.so" "$build/bench/zeb_bench" "$@" | grep -i "per request"
