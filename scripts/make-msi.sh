#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Makes an MSI from packaging/windows/zeb.wxs with wixl, then gives the
# component that sets KOVPATH its condition with msibuild (both msitools):
# wixl 0.101 knows no component conditions.
#
#   bash scripts/make-msi.sh VERSION NEXT_VERSION FULL_VERSION STAGE OUT.msi
#
# STAGE is the folder with the installed Windows build; the WiX source is
# copied beside it, as wixl takes the files' sources relative to it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
[ $# = 5 ] || {
  echo "usage: bash scripts/make-msi.sh VERSION NEXT_VERSION FULL_VERSION STAGE OUT.msi" >&2
  exit 2
}
stage=$(cd "$4" && pwd)
out=$5
work=$(mktemp -d "$(dirname "$stage")/zebwxs.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$here/packaging/windows/zeb.wxs" "$work/"
ln -s "$stage" "$work/ZEB"
rm -f "$out"
wixl --arch x64 -D Version="$1" -D NextVersion="$2" -D FullVersion="$3" -D Stage=ZEB -o "$out" "$work/zeb.wxs" \
  2>"$work/wixl.log" || true
# wixl may exit 0 when it could not write the package.
if [ ! -s "$out" ] || [ -s "$work/wixl.log" ]; then
  cat "$work/wixl.log" >&2
  rm -f "$out"
  echo "wixl failed" >&2
  exit 1
fi
msibuild "$out" -q "UPDATE Component SET Condition = 'KOVPATH' WHERE Component = 'KovPathVariable'" || {
  rm -f "$out"
  echo "msibuild could not give KovPathVariable its condition" >&2
  exit 1
}
