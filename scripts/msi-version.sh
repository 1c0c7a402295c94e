#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The MSI product version of a build: major.minor.build, numbers only, with
# build the number of commits in the build's history, so that builds sort as
# they were made (Windows Installer compares the first three fields, each
# field of build at most 65535).
#
#   bash scripts/msi-version.sh VERSION [COUNT]
#
# VERSION is the build's (x.y.z, or x.y.z+<count>.g<hash> between releases);
# COUNT the commits in the history, for a release build whose version names
# none. Without either count (a source archive) the build field is z.
set -euo pipefail
if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: bash scripts/msi-version.sh VERSION [COUNT]" >&2
  exit 2
fi
version=$1
count=${2:-}
if [[ $version =~ ^([0-9]+)\.([0-9]+)\.([0-9]+)(\+([0-9]+)\.g[0-9a-f]+)?$ ]]; then
  major=${BASH_REMATCH[1]}
  minor=${BASH_REMATCH[2]}
  build=${BASH_REMATCH[5]:-${count:-${BASH_REMATCH[3]}}}
else
  echo "msi-version.sh: '$version' is no x.y.z or x.y.z+<count>.g<hash>" >&2
  exit 1
fi
if [ "$major" -gt 255 ] || [ "$minor" -gt 255 ] || ! [[ $build =~ ^[0-9]+$ ]] || [ "$build" -gt 65535 ]; then
  echo "msi-version.sh: $major.$minor.$build is beyond an MSI version (255.255.65535)" >&2
  exit 1
fi
echo "$major.$minor.$build"
