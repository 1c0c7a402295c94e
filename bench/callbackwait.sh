#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# What an agent's callback costs while it waits for a file that never comes
# (a duplicate callback for a finished request): zeb looks for its waiting
# file for CallbackWaitSeconds in a folder of many finished files, then ends
# with ZEB0007. Prints the wall clock and the processor time of that one run.
#
# Usage: bench/callbackwait.sh [ZEB] [FILES] [SECONDS]
# ZEB is the program (default build/zeb), FILES the finished files in the
# folder (default 10000), SECONDS the setting CallbackWaitSeconds (default 30).
set -euo pipefail
cd "$(dirname "$0")/.."
zeb=$(realpath "${1:-build/zeb}")
files=${2:-10000}
seconds=${3:-30}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/kov/bin" "$scratch/kov/topology/ksp2_srv01/requests"
printf '[Options]\r\nCallbackWaitSeconds=%s\r\n' "$seconds" >"$scratch/kov/bin/zeb.ini"
(
  cd "$scratch/kov/topology/ksp2_srv01/requests"
  for ((i = 0; i < files; i++)); do : >"job$i#SRV01#42#ready"; done
)
TIMEFORMAT="wall %R s, processor %U s user + %S s system"
echo "$files finished files, CallbackWaitSeconds=$seconds, $zeb"
originator="\$kesp2\$"
{ time (KOVPATH="$scratch/kov" "$zeb" SRV01 "$originator" 42 x 0 513 0 || true); } 2>&1
if grep -q "ZEB0007" "$scratch/kov/bin/zeblog.txt"; then echo "ended with ZEB0007"; fi
