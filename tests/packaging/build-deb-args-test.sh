#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# scripts/build-deb.sh refuses what it cannot use before it builds anything:
# a job count that is no number from 1, -j without one, an unknown option,
# two output folders. Each must end with status 2 and the usage line.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebdebargs.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
while read -r arguments; do
  # shellcheck disable=SC2086 # the case's words are the arguments
  if bash "$here/scripts/build-deb.sh" $arguments >"$scratch/out" 2>&1; then
    code=0
  else
    code=$?
  fi
  if [ "$code" != 2 ] || ! grep -q '^usage: bash scripts/build-deb.sh \[--once\] \[-j N\] \[OUTDIR\]$' "$scratch/out"; then
    echo "FAILED: build-deb.sh $arguments: status $code, expected 2 with the usage line"
    cat "$scratch/out"
    status=1
  fi
done <<END
-j 0 $scratch/out1
-jx $scratch/out1
--once -j
--jobs 2
$scratch/out1 $scratch/out2
END
[ ! -e "$scratch/out1" ] || {
  echo "FAILED: a refused call made its output folder"
  status=1
}
exit $status
