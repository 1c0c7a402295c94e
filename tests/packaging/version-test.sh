#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The version a build takes from cmake/ZebVersion.cmake, in the checkouts it
# meets: a source archive (no git), a commit between releases, the release
# tag, another release's tag; and what cmake/generate.cmake writes from it.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v git >/dev/null 2>&1 || {
  echo "git is not installed"
  exit 77
}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebversion.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0

describe() {
  cat >"$scratch/describe.cmake" <<END
include($here/cmake/ZebVersion.cmake)
zeb_describe_version(0.3.0 "$1" version)
message("\${version}")
END
  cmake -P "$scratch/describe.cmake" 2>&1
}
expect() {
  if [ "$2" != "$3" ]; then
    echo "FAILED $1: expected '$2', got '$3'"
    status=1
  fi
}

tree=$scratch/tree
mkdir -p "$tree"
echo a >"$tree/file"
expect "no git checkout" 0.3.0 "$(describe "$tree")"

git -C "$tree" init -q
git -C "$tree" -c user.name=t -c user.email=t@example.org add file
git -C "$tree" -c user.name=t -c user.email=t@example.org commit -qm one
hash=$(git -C "$tree" rev-parse --short=7 HEAD)
expect "commit, no tag" "0.3.0+1.g$hash" "$(describe "$tree")"
git -C "$tree" tag v0.2.0
expect "another release's tag" "0.3.0+1.g$hash" "$(describe "$tree")"
commit() { git -C "$tree" -c user.name=t -c user.email=t@example.org commit -qm "$1" --allow-empty; }
# Every build sorts after the one before it, for dpkg as for apt, across
# the release tag too.
versions=("$(describe "$tree")")
for n in 2 3 4; do
  commit "before the release $n"
  versions+=("$(describe "$tree")")
done
expect "three commits later" "0.3.0+4.g$(git -C "$tree" rev-parse --short=7 HEAD)" "${versions[3]}"
git -C "$tree" tag v0.3.0
expect "the release tag" 0.3.0 "$(describe "$tree")"
for n in 1 2 3 4; do
  commit "after the release $n"
  versions+=("$(describe "$tree")")
done
hash=$(git -C "$tree" rev-parse --short=7 HEAD)
expect "a commit after the release tag" "0.3.0+8.g$hash" "$(describe "$tree")"
if command -v dpkg >/dev/null 2>&1; then
  for ((i = 1; i < ${#versions[@]}; ++i)); do
    dpkg --compare-versions "${versions[i - 1]}" lt "${versions[i]}" ||
      expect "dpkg order of consecutive builds" "${versions[i - 1]} < ${versions[i]}" "not so"
  done
else
  echo "dpkg is not installed: the order of the builds is not checked"
fi

# What the build writes from the version: the programs' header, the manual
# pages' header and the newest entry of Debian's changelog.
mkdir -p "$tree/docs/man"
cp "$here/docs/man/zeb.1" "$here/docs/man/zebstat.1" "$tree/docs/man/"
cp "$here/CHANGELOG.md" "$tree/"
base=$(sed -n 's/^project(zeb VERSION \([0-9.]*\).*/\1/p' "$here/CMakeLists.txt")
cmake -DZEB_SOURCE_DIR="$tree" -DZEB_BASE_VERSION="$base" -DZEB_OUT="$scratch/out" \
  "-DZEB_MAINTAINER=Someone <someone@example.org>" -DZEB_TEXT_MANPAGES=OFF -P "$here/cmake/generate.cmake"
version=$base+8.g$hash
expect "zebversion.h" "#define ZEB_VERSION \"$version\"" "$(grep define "$scratch/out/zebversion.h")"
expect "zeb.1 header" "zeb $version" "$(zcat "$scratch/out/man/zeb.1.gz" | sed -n 's/^\.TH [^"]*"[^"]*" "\([^"]*\)".*/\1/p')"
expect "changelog entry" "zeb ($version-1) unstable; urgency=medium" "$(zcat "$scratch/out/changelog.Debian.gz" | head -1)"
expect "changelog entries" "$(grep -c '^## ' "$here/CHANGELOG.md")" "$(zcat "$scratch/out/changelog.Debian.gz" | grep -c '^ -- Someone <someone@example.org>  [A-Z][a-z][a-z], [0-9][0-9] [A-Z][a-z][a-z] 20[0-9][0-9] 00:00:00 +0000$')"

# The Windows programs' version resources: the numbers x,y,z,<count>, the
# whole version as text (the Windows unit test reads them back from the .exe).
mkdir -p "$tree/packaging/windows"
cp "$here/packaging/windows/version.rc.in" "$tree/packaging/windows/"
cmake -DZEB_SOURCE_DIR="$tree" -DZEB_BASE_VERSION="$base" -DZEB_OUT="$scratch/outw" \
  "-DZEB_MAINTAINER=Someone <someone@example.org>" -DZEB_TEXT_MANPAGES=OFF -DZEB_WINDOWS_RESOURCES=ON \
  -P "$here/cmake/generate.cmake"
for program in zeb zebstat; do
  expect "$program.rc numbers" "FILEVERSION ${base//./,},8" "$(grep '^FILEVERSION' "$scratch/outw/$program.rc")"
  expect "$program.rc version" "VALUE \"ProductVersion\", \"$version\"" \
    "$(grep -o 'VALUE "ProductVersion", .*' "$scratch/outw/$program.rc")"
done

while read -r weekday day month year; do
  expect "weekday of $day $month $year" "$(LC_ALL=C date -u -d "$day $month $year" +%a)" "$weekday"
done < <(zcat "$scratch/out/changelog.Debian.gz" | sed -n 's/^ -- .*  \([A-Z][a-z]*\), \([0-9]*\) \([A-Z][a-z]*\) \([0-9]*\) .*/\1 \2 \3 \4/p')

# A project version without its section in CHANGELOG.md stops the build.
if cmake -DZEB_SOURCE_DIR="$tree" -DZEB_BASE_VERSION=9.9.9 -DZEB_OUT="$scratch/out9" \
  "-DZEB_MAINTAINER=Someone <someone@example.org>" -DZEB_TEXT_MANPAGES=OFF -P "$here/cmake/generate.cmake" \
  >"$scratch/out9.log" 2>&1; then
  echo "FAILED: version 9.9.9 built without its CHANGELOG.md section"
  status=1
fi
grep -q "CHANGELOG.md's newest section is $base, the project's version 9.9.9" "$scratch/out9.log" || {
  echo "FAILED: the message for a missing CHANGELOG.md section:"
  cat "$scratch/out9.log"
  status=1
}
[ $status = 0 ] && echo "version test passed"
exit $status
