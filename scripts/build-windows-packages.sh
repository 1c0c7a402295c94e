#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Windows packages of the working tree: zeb.exe and zebstat.exe
# cross-built with MinGW-w64 (Release, in ZEB_WIN_BUILD, default
# build-win-release), installed into a staging folder, then
#   zeb-<version>-x64.msi   with wixl from packaging/windows/zeb.wxs
#   zeb-<version>-x64.zip   the same files in a folder ZEB, for copy deployment
# in OUTDIR (default build-packages/). Prints each package's SHA-256 and size.
# With a certificate (ZEB_SIGN_CERT, see scripts/sign-windows.sh) zeb.exe and
# zebstat.exe are signed before they are packed, and the MSI after; without
# one nothing is signed.
#
#   bash scripts/build-windows-packages.sh [OUTDIR]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEB_WIN_BUILD:-$here/build-win-release}
out=${1:-$here/build-packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)
for tool in x86_64-w64-mingw32-g++-posix wixl msibuild groff; do
  command -v $tool >/dev/null 2>&1 || {
    echo "$tool is needed (packages g++-mingw-w64-x86-64, wixl, msitools, groff-base)" >&2
    exit 1
  }
done
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebwin.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Release \
  -DZEB_TESTS=OFF -DZEB_BENCH=OFF >"$scratch/configure.log" 2>&1 || {
  cat "$scratch/configure.log" >&2
  exit 1
}
cmake --build "$build" -j "$(nproc)" --target zeb zebstat zeb_generated >"$scratch/build.log" 2>&1 || {
  tail -40 "$scratch/build.log" >&2
  exit 1
}
stage=$scratch/ZEB
cmake --install "$build" --prefix "$stage" --strip >"$scratch/install.log"

version=$(cat "$build/generated/version.txt")
# An MSI's product version is numbers only: major.minor.<commits in the
# history> (scripts/msi-version.sh), so that every build has its own and a
# later build a higher one; the whole version stays in the file's name and
# the package's description.
count=$(git -C "$here" rev-list --count HEAD 2>/dev/null || true)
product_version=$(bash "$here/scripts/msi-version.sh" "$version" "$count")
IFS=. read -r major minor build_number <<<"$product_version"
next_version=$major.$minor.$((build_number + 1))
echo "MSI product version: $product_version"
bash "$here/scripts/sign-windows.sh" "$stage/zeb.exe" "$stage/zebstat.exe"
msi=$out/zeb-$version-x64.msi
zip=$out/zeb-$version-x64.zip
rm -f "$out"/zeb-*-x64.msi "$out"/zeb-*-x64.zip
bash "$here/scripts/make-msi.sh" "$product_version" "$next_version" "$version" "$stage" "$msi"
bash "$here/scripts/sign-windows.sh" "$msi"

# Every file of the zip gets the commit's time (or the build's, outside a
# checkout), in a sorted list.
mtime=$(TZ=UTC0 git -C "$here" log -1 --date=format-local:'%Y-%m-%d %H:%M:%S UTC' --format=%cd 2>/dev/null ||
  date -u '+%Y-%m-%d %H:%M:%S UTC')
(cd "$scratch" && find ZEB -type f | LC_ALL=C sort >files.txt &&
  cmake -E tar cf "$zip" --format=zip --mtime="$mtime" --files-from=files.txt)

for package in "$msi" "$zip"; do
  echo "package: $package"
  echo "size:    $(stat -c %s "$package") bytes"
  echo "SHA-256: $(sha256sum "$package" | cut -d' ' -f1)"
done
