#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Checks an installation of zeb the way an administrator would use it: the
# installed zeb, with the installed sample zeb.ini and request.rul copied
# into a fresh KOV tree, rolls an object out through the Varnu agent (the
# simulator of the build tree, in automatic mode, calling the installed zeb
# back as its termination procedure) until the request file is "ready";
# the installed zebstat then shows it, and the manual pages are in place.
#
#   bash scripts/install-check.sh BUILD            installs BUILD into a scratch prefix first
#   bash scripts/install-check.sh BUILD PREFIX     checks what is installed in PREFIX
set -euo pipefail

build=$(cd "$1" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebinstall.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ $# -ge 2 ]; then
  prefix=$2
else
  prefix=$scratch/prefix
  cmake --install "$build" --prefix "$prefix" >"$scratch/install.log"
fi

fail() {
  echo "install check FAILED ($prefix): $*" >&2
  exit 1
}

zeb=$prefix/bin/zeb
examples=$prefix/share/zeb/examples
for path in "$zeb" "$prefix/bin/zebstat"; do
  [ -x "$path" ] || fail "$path is not installed"
done
# dpkg may be told to leave manual pages out (slim container images).
manpages=("$prefix/share/man/man1/zeb.1.gz" "$prefix/share/man/man1/zebstat.1.gz")
[ "$prefix" = /usr ] && grep -qs 'path-exclude=* */usr/share/man' /etc/dpkg/dpkg.cfg.d/* && manpages=()
for path in "$examples/zeb.ini" "$examples/request.rul" "$examples/zeb.logrotate" "${manpages[@]}"; do
  [ -f "$path" ] || fail "$path is not installed"
done
for sim in kesp qdxrexec.exe qdx.exe qdxproxy.exe; do
  [ ! -e "$prefix/bin/$sim" ] || fail "the simulator $sim is installed"
done

# A KOV tree set up from the samples alone.
kov=$scratch/kov
requests=$kov/topology/vdom_vsrv01/requests
mkdir -p "$kov/bin" "$requests/temp" "$kov/staging/editor-2.1"
echo "editor 2.1 package" >"$kov/staging/editor-2.1/editor-2.1.pkg"
cp "$examples/zeb.ini" "$examples/request.rul" "$kov/bin/"

# The sample zeb.ini names the Varnu tool "kesp", found along PATH: the
# simulator. It calls the installed zeb back.
export KOVPATH=$kov
export PATH=$build/sim/bin:$PATH
export VARNU_SIM_STATE=$scratch/varnu-agent
export VARNU_SIM_TERMPROC=$zeb
unset RQDATAFILE WYVUSER WYVPASS NUMREQ KESPBASE KOVTOOLS
kesp simctl mode auto >/dev/null
kesp simctl set user admin >/dev/null
kesp simctl set password s3cret >/dev/null

# The samples as installed pass the configuration check.
check=$("$zeb" --check) || fail "zeb --check finds problems in the sample set-up: $check"

printf '; Roll out the editor to workstation WKS017\r\ninstall-varnu editor-2.1 WKS017\r\n' >"$requests/Vrollout"
(cd "$scratch" && "$zeb" /REQUEST "$requests/Vrollout" /U admin /P s3cret) || fail "the submission ended with status $?"

# The agent calls zeb back once the submission has ended: within seconds,
# but a sanitizer build on a busy machine may take far longer.
finished=
for _ in $(seq 1800); do
  finished=
  for f in "$requests"/*#ready "$requests"/*#failed; do
    if [ -f "$f" ]; then finished="$finished${finished:+ }${f##*/}"; fi
  done
  [ -n "$finished" ] && break
  sleep 0.1
done
[[ "$finished" =~ ^Vrollout#VSRV01#[0-9]+#ready$ ]] || {
  ls -l "$requests" >&2
  cat "$kov/bin/zeblog.txt" >&2 || true
  # What the agent was asked, and which callbacks it made.
  cat "$VARNU_SIM_STATE/calls.log" "$VARNU_SIM_STATE/completions.log" >&2 || true
  fail "the request file did not end ready (found: ${finished:-nothing})"
}
[ ! -e "$kov/staging/editor-2.1" ] || fail "the flow's clean-up did not run"
status=$("$prefix/bin/zebstat")
echo "$status" | grep -Eq '^vdom_vsrv01 +Vrollout +VSRV01 +[0-9]+ +ready +ready +0 +6 +0 +0 +0 ' || fail "zebstat shows: $status"
if [ ${#manpages[@]} -gt 0 ] && command -v man >/dev/null 2>&1; then
  MANPATH=$prefix/share/man man -w zeb >/dev/null 2>&1 || fail "man does not find zeb(1) in $prefix/share/man"
fi
echo "install check passed ($prefix): $finished"
