#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Deploys the Windows packages as an administrator would, under Wine:
#   - the zip holds the files of the MSI, in a folder ZEB;
#   - msiexec /i MSI /qn installs them in C:\Program Files\ZEB; the installed
#     zeb.exe and zebstat.exe say the package's version, and the Windows
#     demo runs the installed zeb.exe through both agents' flows;
#   - an older version installed first is replaced, not kept beside it, and
#     the older MSI will not go over the newer one (the UpgradeCode);
#   - msiexec /x MSI /qn removes everything: nothing is left in Program Files.
# Runs in a Wine prefix of its own, made for the check and removed after it.
#
#   bash scripts/msi-check.sh MSI ZIP
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
msi=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
zip=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebmsi.XXXXXX")
# A Wine prefix of its own, as a machine with no ZEB on it; its server is
# stopped at the end.
export WINEPREFIX=$scratch/wine
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
fail() {
  echo "MSI check FAILED: $*" >&2
  exit 1
}
version=$(basename "$msi" | sed -n 's/^zeb-\(.*\)-x64\.msi$/\1/p')
[ -n "$version" ] || fail "$msi is not named zeb-<version>-x64.msi"

. "$here/scripts/wine-setup.sh"
programfiles=$(winepath -u 'C:\Program Files' 2>/dev/null)
installed=$programfiles/ZEB
msiexec() {
  local log
  log=$scratch/msiexec-$1-$(basename "$2").log
  wine msiexec "/$1" "$(winepath -w "$2")" /qn /l*v "$(winepath -w "$log")" </dev/null >/dev/null 2>&1
}
# The installed product's entries in the uninstall list: one per installed
# version of ZEB.
products() {
  wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s </dev/null 2>/dev/null |
    tr -d '\r' | grep -c 'DisplayName.*REG_SZ.*ZEB$' || true
}
expected="CHANGELOG.txt
LICENSE.txt
doc/zeb.txt
doc/zebstat.txt
examples/request.rul
examples/zeb.ini
examples/zebstat-file.json
examples/zebstat.json
zeb.exe
zebstat.exe"

# --- the zip: the same files, in the folder ZEB.
cmake -E tar tf "$zip" | grep -v '/$' | LC_ALL=C sort >"$scratch/zip.txt"
# shellcheck disable=SC2001 # every line of the list gets the prefix
[ "$(cat "$scratch/zip.txt")" = "$(sed 's|^|ZEB/|' <<<"$expected")" ] || {
  cat "$scratch/zip.txt" >&2
  fail "the zip does not hold exactly the files of the MSI"
}
echo "zip: $(wc -l <"$scratch/zip.txt") files in ZEB/"

[ ! -e "$installed" ] || fail "$installed exists before the install"
[ "$(products)" = 0 ] || fail "a ZEB is installed before the check"

# --- an older version first: the MSI of this build with version 0.0.1.
start=$SECONDS
older=$scratch/zeb-0.0.1-x64.msi
mkdir -p "$scratch/older"
(cd "$scratch/older" && cmake -E tar xf "$zip")
bash "$here/scripts/make-msi.sh" 0.0.1 0.0.2 0.0.1 "$scratch/older/ZEB" "$older" 2>"$scratch/wixl.log" || {
  cat "$scratch/wixl.log" >&2
  fail "could not make the older MSI"
}
msiexec i "$older" || fail "the older MSI did not install"
[ "$(products)" = 1 ] || fail "the older MSI did not register one product"

# --- the package under test, over it.
msiexec i "$msi" || {
  tail -40 "$scratch"/msiexec-i-"$(basename "$msi")".log >&2
  fail "msiexec /i $(basename "$msi") failed"
}
[ "$(products)" = 1 ] || fail "$(products) products named ZEB after the upgrade, not 1"
(cd "$installed" && find . -type f | sed 's|^\./||' | LC_ALL=C sort) >"$scratch/installed.txt"
[ "$(cat "$scratch/installed.txt")" = "$expected" ] || {
  cat "$scratch/installed.txt" >&2
  fail "C:\\Program Files\\ZEB does not hold the expected files"
}
echo "installed over 0.0.1 in $((SECONDS - start)) s: $(tr '\n' ' ' <"$scratch/installed.txt")"
# The sample zeb.ini in Windows' line ends: every line ends CR LF.
[ "$(grep -c $'\r$' "$installed/examples/zeb.ini")" = "$(wc -l <"$installed/examples/zeb.ini")" ] ||
  fail "the installed examples\\zeb.ini does not end every line with CR LF"
wine reg query 'HKLM\Software\ZEB' /v InstallDir </dev/null 2>/dev/null | tr -d '\r' | grep -q 'REG_SZ *C:\\Program Files\\ZEB\\$' ||
  fail "the install folder is not remembered in HKLM\\Software\\ZEB"
msiexec i "$older" && fail "the older MSI went over the newer one"
[ "$(products)" = 1 ] || fail "the refused older MSI changed the installed products"

# --- the installed programs.
said=$(wine "$installed/zeb.exe" --version </dev/null 2>/dev/null | tr -d '\r')
echo "installed zeb.exe --version: $said"
[ "$said" = "zeb $version" ] || fail "the installed zeb.exe says '$said', not 'zeb $version'"
said=$(wine "$installed/zebstat.exe" --version </dev/null 2>/dev/null | tr -d '\r')
[ "$said" = "zebstat $version" ] || fail "the installed zebstat.exe says '$said', not 'zebstat $version'"
start=$SECONDS
ZEB_DEMO_WIN_ZEB=$installed/zeb.exe ZEB_DEMO_DIR=$scratch/demo bash "$here/demo/run.sh" --windows >"$scratch/demo.log" 2>&1 || {
  tail -60 "$scratch/demo.log" >&2
  fail "the Windows demo with the installed zeb.exe failed"
}
grep -q "^Windows build    $installed/zeb.exe " "$scratch/demo.log" || fail "the demo did not run the installed zeb.exe"
echo "Windows demo with the installed zeb.exe: $(tail -1 "$scratch/demo.log") ($((SECONDS - start)) s)"

# --- removal.
msiexec x "$msi" || fail "msiexec /x $(basename "$msi") failed"
[ ! -e "$installed" ] || {
  find "$installed" >&2
  fail "$installed is left after the removal"
}
[ "$(products)" = 0 ] || fail "a product named ZEB is left after the removal"
echo "MSI check passed: $(basename "$msi") installed over an older version, ran, removed; nothing left in Program Files"
