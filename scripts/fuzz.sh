#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the libFuzzer targets (clang, -DZEB_FUZZ=ON, in build-fuzz/) and runs
# each for SECONDS seconds (default 30) from its seed corpus in
# fuzz/corpus/<target>/. New inputs go to build-fuzz/corpus/<target>/, never
# into the repository; a fault stops with the input saved in build-fuzz/.
#   bash scripts/fuzz.sh [SECONDS] [TARGET...]
# ZEB_FUZZ_BUILD names the build folder; ZEB_FUZZ_JOBS runs that many targets
# at once (default 1). An input counts as hung after 60 s: a loaded machine
# and the sanitizers make the slowest legitimate inputs (a template variable
# that names itself, expanded to its bounds) take seconds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}
shift || true
build=${ZEB_FUZZ_BUILD:-build-fuzz}
jobs=${ZEB_FUZZ_JOBS:-1}

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZEB_FUZZ=ON \
  -DZEB_TESTS=OFF -DZEB_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_targets -j "$(nproc)"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  mapfile -t targets < <(ls fuzz/corpus)
fi

root=$(pwd)
# A folder of this run's own for the targets' scratch files: two runs on one
# build folder must not remove each other's.
tmp=$(mktemp -d "$root/$build/tmp.XXXXXX")
trap 'rm -rf "$tmp"' EXIT
run_target() {
  local target=$1
  local corpus="$build/corpus/$target"
  mkdir -p "$corpus" "$build/artifacts/$target"
  echo "=== $target: $seconds s"
  (cd "$build/artifacts/$target" &&
    TMPDIR="$tmp" "$root/$build/fuzz/$target" -max_total_time="$seconds" -timeout=60 \
      -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
      -artifact_prefix="$root/$build/artifacts/$target/" \
      "$root/$corpus" "$root/fuzz/corpus/$target") >"$build/$target.log" 2>&1
  local status=$?
  grep -E "^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs|stat::number_of_executed_units|stat::peak_rss_mb)" \
    "$build/$target.log" | sed "s/^/$target: /" || true
  if [ $status -ne 0 ]; then
    echo "$target: FAILED (exit $status); see $build/$target.log and $build/artifacts/$target/"
    tail -n 30 "$build/$target.log"
  fi
  return $status
}

failed=0
running=0
for target in "${targets[@]}"; do
  if [ "$jobs" -le 1 ]; then
    run_target "$target" || failed=1
  else
    run_target "$target" &
    running=$((running + 1))
    if [ $running -ge "$jobs" ]; then
      wait -n || failed=1
      running=$((running - 1))
    fi
  fi
done
while [ $running -gt 0 ]; do
  wait -n || failed=1
  running=$((running - 1))
done
exit $failed
