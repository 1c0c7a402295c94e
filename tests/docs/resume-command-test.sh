#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The command README.md and zeb(1) give for resuming a Kesp2 file by hand,
# run as printed through "sh -c" (only the placeholders filled in, the
# built zeb first in PATH): the waiting file must be found and finished.
# Usage: resume-command-test.sh ZEB_PROGRAM
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
zeb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebresume.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0

# The documented command: the line that starts with "zeb <server>" and
# names the Kesp2 originator.
fromReadme=$(sed -n 's/^ *\(zeb <server> .*kesp2.*\)$/\1/p' "$here/README.md")
fromManual=$(MANWIDTH=200 man -E UTF-8 -l "$here/docs/man/zeb.1" 2>/dev/null |
  sed -n 's/^ *\(zeb <server> .*kesp2.*\)$/\1/p' || true)
if [ -z "$fromManual" ]; then
  # Without man, the page's own text with its two escapes undone.
  fromManual=$(sed -n 's/^\(zeb <server> .*kesp2.*\)$/\1/p' "$here/docs/man/zeb.1" | sed 's/\\(aq/'"'"'/g; s/\\-/-/g')
fi

resume() {
  local where=$1 command=$2
  if [ -z "$command" ] || [ "$(printf '%s\n' "$command" | wc -l)" -ne 1 ]; then
    echo "FAILED $where: expected one Kesp2 resume command, found '$command'"
    status=1
    return
  fi
  local kov="$scratch/$where"
  local requests="$kov/topology/ksp2_ksrv01/requests"
  mkdir -p "$kov/bin" "$requests/temp"
  printf '[Options]\r\n' >"$kov/bin/zeb.ini"
  printf 'K Q N done 0     bld. viewer-3.0\r\nK Q N wait 42    inst viewer-3.0 force\r\n' \
    >"$requests/job#KSRV01#42#install"
  command=${command/<server>/KSRV01}
  command=${command/<number>/42}
  local out
  if ! out=$(cd "$scratch" && PATH="$(dirname "$zeb"):$PATH" KOVPATH="$kov" sh -c "$command" 2>&1); then
    echo "FAILED $where: '$command' ended with an error: $out"
    status=1
  fi
  if [ ! -f "$requests/job#KSRV01#42#ready" ]; then
    echo "FAILED $where: '$command' did not finish the waiting file; the folder holds:"
    ls "$requests"
    grep -h ZEB "$kov/bin/zeblog.txt" || true
    status=1
  fi
}

resume README.md "$fromReadme"
resume zeb.1 "$fromManual"
exit $status
