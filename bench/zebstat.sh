#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# zebstat's time and peak memory on a large installation and on one large
# file, measured with /usr/bin/time -v:
#   bash bench/zebstat.sh [--zebstat PROGRAM] [--files N] [--megabytes M]
# lays out a KOV tree in a scratch folder with N waiting request files of
# four requests each (10000 by default), and one folder holding a single
# file whose waiting request line is M megabytes long (20 by default); then
# lists the tree, lists the big file's folder and shows the big file alone.
# PROGRAM defaults to build/zebstat; give an older build's to compare.
set -euo pipefail
cd "$(dirname "$0")/.."
program=build/zebstat
files=10000
megabytes=20
while [ $# -gt 0 ]; do
  case "$1" in
    --zebstat) program=$2; shift 2 ;;
    --files) files=$2; shift 2 ;;
    --megabytes) megabytes=$2; shift 2 ;;
    *) echo "usage: $0 [--zebstat PROGRAM] [--files N] [--megabytes M]" >&2; exit 2 ;;
  esac
done
[ -x /usr/bin/time ] || { echo "$0: /usr/bin/time is needed (apt-get install time)" >&2; exit 2; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

kov=$scratch/kov
mkdir -p "$kov/bin" "$kov/topology/vdom_vsrv01/requests/temp" "$scratch/big"
printf '[Options]\r\n' >"$kov/bin/zeb.ini"
: >"$kov/bin/zeblog.txt"
requests=$kov/topology/vdom_vsrv01/requests
for ((i = 1; i <= files; i++)); do
  printf 'V Q N done 0     bld. editor-2.1\r\nV Q N wait %-5d send editor-2.1 noforce WKS%03d\r\nV Q N null 0     inst editor-2.1 force WKS017\r\nV Q N null 0     lscm editor-2.1 WKS017\r\n' \
    $((i % 100000)) $((i % 1000)) >"$requests/V$i#VSRV01#$((i % 100000))#send"
done
big="$scratch/big/Vbig#VSRV01#7#send"
{
  printf 'V Q N wait 7     send '
  head -c $((megabytes * 1024 * 1024)) /dev/zero | tr '\0' x
  printf '\r\n'
} >"$big"

measure() {
  local what=$1
  shift
  /usr/bin/time -v "$@" >/dev/null 2>"$scratch/time" || true
  local elapsed rss
  elapsed=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$scratch/time")
  rss=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$scratch/time")
  printf '%-40s %10s wall clock  %8s KiB peak resident\n' "$what" "$elapsed" "$rss"
}

echo "zebstat: $program"
measure "$files files: zebstat" env KOVPATH="$kov" "$program"
measure "$files files: zebstat --json" env KOVPATH="$kov" "$program" --json
measure "one ${megabytes} MB line: zebstat FOLDER" env KOVPATH="$kov" "$program" "$scratch/big"
measure "one ${megabytes} MB line: zebstat FILE" env KOVPATH="$kov" "$program" "$big"
