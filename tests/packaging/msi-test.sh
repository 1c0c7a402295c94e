#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The MSI without the Windows build: packaging/windows/zeb.wxs made by wixl
# from a stage of stand-in files, as scripts/build-windows-packages.sh makes
# it.
#   - The product versions of consecutive builds (scripts/msi-version.sh)
#     rise, across a release too.
#   - The package reads the remembered folder and KOVPATH back (AppSearch)
#     before the folders are resolved, sets KOVPATH only when given, and
#     holds the JSON examples.
#   - scripts/sign-windows.sh signs with a certificate and leaves the file
#     alone without one.
#   - Under Wine (left out without it): an install with INSTALLDIR and
#     KOVPATH sets both; an upgrade given neither installs into the same
#     folder and keeps KOVPATH; a downgrade ends with 1603; the removal
#     takes KOVPATH away.
# Needs wixl, msiinfo and msibuild (msitools): status 77 without them.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
for tool in wixl msiinfo msibuild; do
  command -v $tool >/dev/null 2>&1 || {
    echo "$tool is not installed"
    exit 77
  }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebmsitest.XXXXXX")
export WINEPREFIX=$scratch/wine
trap 'command -v wineserver >/dev/null 2>&1 && wineserver -k >/dev/null 2>&1; rm -rf "$scratch"' EXIT
fail() {
  echo "FAILED: $*" >&2
  exit 1
}

# --- product versions: consecutive builds, a release among them.
previous=
while read -r version count; do
  product=$(bash "$here/scripts/msi-version.sh" "$version" "$count")
  echo "$version${count:+ ($count commits)}: $product"
  if [ -n "$previous" ]; then
    if [ "$(printf '%s\n%s\n' "$previous" "$product" | sort -V | head -1)" != "$previous" ] ||
      [ "$previous" = "$product" ]; then
      fail "$product does not come after $previous"
    fi
  fi
  previous=$product
done <<END
0.3.0+271.g9f0c2aa
0.3.0+272.g1b3d4e5
0.3.1 273
0.3.1+274.g0aa1c2d
0.4.0+275.gffee001
END
for wrong in "0.3" "0.3.0+g1b3d4e5" "0.3.0+70000.g1b3d4e5" "256.0.0"; do
  if bash "$here/scripts/msi-version.sh" "$wrong" 2>/dev/null; then fail "msi-version.sh took '$wrong'"; fi
done

# --- the package, from stand-in files.
make_msi() { bash "$here/scripts/make-msi.sh" "$1" "$2" "$1" "$scratch/ZEB" "$3" || fail "could not make $3"; }
mkdir -p "$scratch/ZEB/doc" "$scratch/ZEB/examples"
for file in zeb.exe zebstat.exe LICENSE.txt CHANGELOG.txt doc/zeb.txt doc/zebstat.txt examples/zeb.ini \
  examples/request.rul examples/zebstat.json examples/zebstat-file.json; do
  echo "$file" >"$scratch/ZEB/$file"
done
make_msi 0.3.272 0.3.273 "$scratch/older.msi"
make_msi 0.3.273 0.3.274 "$scratch/newer.msi"
msi=$scratch/newer.msi

table() { msiinfo export "$msi" "$1" | tr -d '\r' | tail -n +4; }
sequence() { table InstallExecuteSequence | awk -F'\t' -v a="$1" '$1 == a { print $3 }'; }
appsearch=$(sequence AppSearch)
costfinalize=$(sequence CostFinalize)
for action in UseRememberedDir UseRememberedKovPath; do
  at=$(sequence "$action")
  if [ -z "$at" ] || [ "$at" -le "$appsearch" ] || [ "$at" -ge "$costfinalize" ]; then
    fail "$action is at '$at', not between AppSearch ($appsearch) and CostFinalize ($costfinalize)"
  fi
done
table RegLocator | grep -q $'Software\\\\ZEB\tInstallDir' || fail "no registry search for the remembered folder"
table Registry | grep -q $'Session Manager\\\\Environment\tKOVPATH\t\\[KOVPATH\\]' ||
  fail "KOVPATH does not go into the machine environment"
table Component | grep -q $'^KovPathVariable\t.*\tKOVPATH\t' || fail "the KOVPATH component has no condition KOVPATH"
for file in zebstat.json zebstat-file.json; do
  table File | grep -q "|$file"$'\t\|\t'"$file"$'\t' || fail "the MSI does not hold $file"
done
echo "MSI tables: remembered folder and KOVPATH read back before CostFinalize; JSON examples included"

# --- signing.
cp "$msi" "$scratch/unsigned.msi"
ZEB_SIGN_CERT='' bash "$here/scripts/sign-windows.sh" "$scratch/unsigned.msi" >/dev/null
cmp -s "$msi" "$scratch/unsigned.msi" || fail "sign-windows.sh changed a file without a certificate"
if command -v osslsigncode >/dev/null 2>&1 && command -v openssl >/dev/null 2>&1; then
  openssl req -x509 -newkey rsa:2048 -nodes -subj "/CN=ZEB test signing" -days 2 -keyout "$scratch/key.pem" \
    -out "$scratch/cert.pem" >/dev/null 2>&1
  printf 'secret\n' >"$scratch/password"
  openssl pkcs12 -export -inkey "$scratch/key.pem" -in "$scratch/cert.pem" -passout file:"$scratch/password" \
    -out "$scratch/cert.pfx"
  cp "$msi" "$scratch/signed.msi"
  ZEB_SIGN_CERT=$scratch/cert.pfx ZEB_SIGN_PASSWORD_FILE=$scratch/password \
    bash "$here/scripts/sign-windows.sh" "$scratch/signed.msi" >/dev/null
  osslsigncode verify -CAfile "$scratch/cert.pem" -in "$scratch/signed.msi" >"$scratch/verify.log" 2>&1 || {
    cat "$scratch/verify.log" >&2
    fail "the signed MSI does not verify"
  }
  echo "signing: signed with a test certificate, verified"
else
  echo "signing: osslsigncode or openssl missing, not tried"
fi

# --- installs under Wine.
if ! command -v wine >/dev/null 2>&1; then
  echo "Wine is not installed: the installs were not tried"
  exit 0
fi
. "$here/scripts/wine-setup.sh"
msiexec() { wine msiexec "$@" /qn </dev/null >/dev/null 2>&1; }
environment='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
kovpath() { wine reg query "$environment" /v KOVPATH </dev/null 2>/dev/null | tr -d '\r' | awk '/KOVPATH/ { print $3 }'; }
custom=$(winepath -u 'C:\Agents\ZEB' 2>/dev/null)
programfiles=$(winepath -u 'C:\Program Files' 2>/dev/null)
[ -z "$(kovpath)" ] || fail "KOVPATH is set before the install"
msiexec /i "$(winepath -w "$scratch/older.msi")" 'INSTALLDIR=C:\Agents\ZEB' 'KOVPATH=C:\kov' ||
  fail "the install with INSTALLDIR and KOVPATH failed"
[ -f "$custom/zeb.exe" ] || fail "INSTALLDIR was not used"
[ "$(kovpath)" = 'C:\kov' ] || fail "KOVPATH is '$(kovpath)', not C:\\kov"
msiexec /i "$(winepath -w "$scratch/newer.msi")" || fail "the upgrade failed"
[ -f "$custom/zeb.exe" ] || fail "the upgrade did not install into the remembered folder"
[ ! -e "$programfiles/ZEB" ] || fail "the upgrade installed into C:\\Program Files\\ZEB"
[ "$(kovpath)" = 'C:\kov' ] || fail "the upgrade lost KOVPATH"
status=0
msiexec /i "$(winepath -w "$scratch/older.msi")" || status=$?
# Wine passes on the low byte of msiexec's status: 1603 becomes 67.
[ "$status" = 1603 ] || [ "$status" = 67 ] || fail "the downgrade ended with $status, not 1603"
msiexec /x "$(winepath -w "$scratch/newer.msi")" || fail "the removal failed"
[ ! -e "$custom" ] || fail "the removal left $custom"
[ -z "$(kovpath)" ] || fail "the removal left KOVPATH"
echo "Wine: INSTALLDIR and KOVPATH set, kept by an upgrade, downgrade 1603, removed with the product"
