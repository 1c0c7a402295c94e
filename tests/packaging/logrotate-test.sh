#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The message log's rotation on Linux as README tells it: an installation
# holds the logrotate example, the Debian package suggests logrotate, and the
# example, pointed at a log, rotates it by renaming without making a new log
# (the next run makes it with its own account). The last part needs
# logrotate and is left out without it.
#
#   bash tests/packaging/logrotate-test.sh BUILD
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zeblogrotate.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "logrotate test FAILED: $*" >&2
  exit 1
}

cmake --install "$build" --prefix "$scratch/prefix" >"$scratch/install.log"
example=$scratch/prefix/share/zeb/examples/zeb.logrotate
[ -f "$example" ] || fail "the installation holds no zeb.logrotate"
grep -Eq '^set\(CPACK_DEBIAN_PACKAGE_SUGGESTS "?logrotate"?\)' "$build/CPackConfig.cmake" ||
  fail "the Debian package does not suggest logrotate"
grep -q '/srv/kov/bin/zeblog.txt {' "$here/README.md" || fail "README shows no logrotate entry"

if ! command -v logrotate >/dev/null 2>&1; then
  echo "logrotate is not installed: the example was not run"
  exit 0
fi
# The example as README says to adapt it: the log's folder, and the account
# that runs zeb (here the one running the test, so its su line goes).
log=$scratch/kov/bin/zeblog.txt
mkdir -p "$(dirname "$log")"
printf '12/17/2026 10:00:00 ZEB0005 [I] first run\r\n' >"$log"
sed -e "s|/srv/kov/bin/zeblog.txt|$log|" -e '/^ *su /d' "$example" >"$scratch/zeb.conf"
logrotate --state "$scratch/state" --force "$scratch/zeb.conf" 2>"$scratch/logrotate.err" || {
  cat "$scratch/logrotate.err" >&2
  fail "logrotate refused the example"
}
[ -f "$log.1" ] || fail "the log was not renamed to zeblog.txt.1"
[ ! -e "$log" ] || fail "logrotate made a new zeblog.txt (it must be left to the next run)"
grep -q 'first run' "$log.1" || fail "zeblog.txt.1 does not hold the old lines"
echo "logrotate test passed"
