#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# docs/examples/zeb-archive.sh, the archive step README's nightly job runs:
# one folder per topology, no file ever replaced (a resubmitted GUI file
# ends under the same name night after night, and one base lives in two
# topologies), only names that read as finished moved, and the names it
# could not move named with exit status 1.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
script=$here/docs/examples/zeb-archive.sh
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebarchive.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
status=0
expect() {
  if [ "$2" != "$3" ]; then
    printf 'FAILED %s:\nexpected: %s\ngot:      %s\n' "$1" "$2" "$3"
    status=1
  fi
}
export KOVPATH=$scratch/kov
archive=$scratch/archive
v=$KOVPATH/topology/vdom_vsrv01/requests
k=$KOVPATH/topology/ksp2_ksrv01/requests
mkdir -p "$v/temp" "$k/temp"

night() {
  echo "$1 v" >"$v/job#none#0#ready"
  echo "$1 k" >"$k/job#none#0#ready"
  echo "$1 f" >"$v/Vroll#VSRV01#42#failed"
}
night one
# Unfinished, or not a request file's phase: never moved.
for keep in 'Vwait#VSRV01#41#send' 'Vkill#none#0#parsing' 'x#ready' 'Vgui' 'a#b#ready#x'; do
  echo keep >"$v/$keep"
done
echo keep >"$v/temp/job"
sh "$script" "$archive" || expect "first night's status" 0 "$?"
night two
sh "$script" "$archive" || expect "second night's status" 0 "$?"

listing=$(cd "$archive" && find . -type f | sort | tr '\n' ' ')
expect "archive" "./ksp2_ksrv01/job#none#0#ready ./ksp2_ksrv01/job#none#0#ready.1 ./vdom_vsrv01/Vroll#VSRV01#42#failed ./vdom_vsrv01/Vroll#VSRV01#42#failed.1 ./vdom_vsrv01/job#none#0#ready ./vdom_vsrv01/job#none#0#ready.1 " "$listing"
expect "nothing replaced" "one v" "$(cat "$archive/vdom_vsrv01/job#none#0#ready")"
expect "the second night's" "two k" "$(cat "$archive/ksp2_ksrv01/job#none#0#ready.1")"
left=$(cd "$v" && find . -type f | sort | tr '\n' ' ')
expect "left in place" "./Vgui ./Vkill#none#0#parsing ./Vwait#VSRV01#41#send ./a#b#ready#x ./temp/job ./x#ready " "$left"

# Older than the days given only.
night three
touch -d '10 days ago' "$v/job#none#0#ready"
sh "$script" -d 5 "$archive"
expect "old enough" "three v" "$(cat "$archive/vdom_vsrv01/job#none#0#ready.2")"
[ -e "$k/job#none#0#ready" ] || expect "a young file stays" "present" "moved"

# A topology folder that cannot be made: named, status 1, the file stays.
rm -rf "$archive/ksp2_ksrv01"
echo "in the way" >"$archive/ksp2_ksrv01"
set +e
err=$(sh "$script" "$archive" 2>&1 >/dev/null)
code=$?
set -e
expect "status when a file cannot be moved" 1 "$code"
expect "the name" "zeb-archive.sh: cannot move $k/job#none#0#ready: cannot make the folder $archive/ksp2_ksrv01" "$err"
[ -e "$k/job#none#0#ready" ] || expect "the file stays" "present" "moved"

set +e
sh "$script" >/dev/null 2>&1
expect "usage error" 2 "$?"
set -e
[ $status = 0 ] && echo "archive test passed"
exit $status
