#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# README's "Try it without agents", run as printed: the sample zeb.ini
# copied into a KOV tree as the install step says, then the recipe's block
# (from "sim=" to "zeb --check") in a folder whose build-packages/sim/bin
# holds the simulators as scripts/build-deb.sh leaves them. zeb --check must find both
# agents' tools, and zeb.ini must still hold the sample's commented keys.
#
#   bash tests/docs/try-without-agents-test.sh ZEB_PROGRAM SIM_BIN
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
zeb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
simBin=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebtry.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "FAILED: $*" >&2
  exit 1
}

recipe=$(sed -n '/^    sim=/,/^    zeb --check$/s/^    //p' "$here/README.md")
[ -n "$recipe" ] || fail "README holds no recipe from 'sim=' to 'zeb --check'"
echo "$recipe"

# What the simulators' folder of the package build holds.
for sim in kesp qdxrexec.exe qdx.exe qdxproxy.exe; do
  [ -x "$simBin/$sim" ] || fail "no simulator $sim in $simBin"
done
mkdir -p "$scratch/work/build-packages/sim" "$scratch/bin"
ln -s "$simBin" "$scratch/work/build-packages/sim/bin"
ln -s "$zeb" "$scratch/bin/zeb"
kov=$scratch/kov
mkdir -p "$kov/bin" "$kov/topology/vdom_vsrv01/requests/temp"
cp "$here/docs/examples/zeb.ini" "$here/docs/examples/request.rul" "$kov/bin/"

# The state folders the recipe names are the test's own.
recipe=${recipe//\/tmp\//$scratch/}
if ! out=$(cd "$scratch/work" && PATH="$scratch/bin:$PATH" KOVPATH=$kov bash -euo pipefail -c "$recipe" 2>&1); then
  printf '%s\n' "$out" >&2
  fail "the recipe's zeb --check is not clean"
fi
grep -q '^;CallbackWaitSeconds=30' "$kov/bin/zeb.ini" || fail "zeb.ini lost the sample's commented keys"
grep -q "^VarnuName=$scratch/work/build-packages/sim/bin/kesp" "$kov/bin/zeb.ini" || fail "zeb.ini does not name the Varnu simulator"
echo "README's try-it recipe passed"
