#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package of BUILD with CPack, checks its dependencies,
# installs it with dpkg, runs scripts/install-check.sh on the installed
# files, and removes the package again. Needs root and dpkg.
#
#   bash scripts/package-check.sh BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "$1" && pwd)

(cd "$build" && cpack -G DEB >cpack.log 2>&1) || {
  cat "$build/cpack.log" >&2
  exit 1
}
deb=$(ls -t "$build"/zeb_*.deb | head -1)
echo "package: $deb"
depends=$(dpkg-deb -f "$deb" Depends)
echo "depends: $depends"
for lib in libc6 libstdc++6; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] || {
    echo "the package does not depend on $lib" >&2
    exit 1
  }
done
contents=$(dpkg-deb -c "$deb")
grep -q '/usr/bin/zeb$' <<<"$contents" || {
  echo "the package holds no /usr/bin/zeb" >&2
  exit 1
}

# Another dpkg run on this machine holds the lock for a moment at most.
installed=0
for _ in $(seq 20); do
  if dpkg -i "$deb" >"$build/dpkg.log" 2>&1; then
    installed=1
    break
  fi
  grep -q 'lock' "$build/dpkg.log" || break
  sleep 3
done
[ $installed = 1 ] || {
  cat "$build/dpkg.log" >&2
  exit 1
}
trap 'dpkg -r zeb >/dev/null 2>&1 || true' EXIT
bash "$here/scripts/install-check.sh" "$build" /usr
