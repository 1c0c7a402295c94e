#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# ZEB's main job, from the GUI's submission to the GUI's notification, with
# nothing but what this project ships:
#   - builds zeb, the agent simulators and a GUI stand-in (Release);
#   - lays out a KOV tree in a scratch folder: zeb.ini naming the
#     simulators, a rule file with an install flow for each agent family;
#   - puts both simulated agents in automatic mode, so that each completes
#     its asynchronous requests by itself and calls zeb back as its
#     termination procedure;
#   - submits one GUI request file per family, as the GUI would, and prints
#     every start of zeb (mode, outcome, the request file, the message log)
#     and the datagram the GUI stand-in receives when each file finishes.
# Exits 0 when both request files end "ready".
#
# With --windows the same demonstration runs zeb.exe and the simulators of
# the Windows build (cross-built with MinGW-w64, in $ZEB_WIN_BUILD) under
# Wine; they get every path in its Windows form (drive Z:). The GUI stand-in
# stays the Linux one on 127.0.0.1, and the agents' termination procedure
# stays demo/termproc.sh, which Wine starts as a Linux program and which runs
# zeb.exe (the simulators' completions.log then shows no exit code of it:
# Wine does not pass a Linux program's exit code to a Windows one).
#
# ZEB_DEMO_WIN_ZEB names another zeb.exe to run, an installed one.
#
#   bash demo/run.sh [--windows]   (ZEB_DEMO_DIR=folder to choose the scratch folder)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEB_BUILD:-$here/build-release}
windows=0
[ "${1:-}" = "--windows" ] && windows=1
winbuild=${ZEB_WIN_BUILD:-$here/build-win-release}
password=s3cret-demo
wait_seconds=60

say() { printf '%s\n' "$*"; }
heading() { printf '\n======== %s\n' "$*"; }
fail() {
  say "DEMO FAILED: $*"
  exit 1
}

# ---------------------------------------------------------------- building
heading "Building zeb, the agent simulators and the GUI stand-in (Release, in $build)"
if ! command -v cmake >/dev/null 2>&1 || ! command -v g++ >/dev/null 2>&1; then
  if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
    say "installing cmake and g++ ..."
    { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
      DEBIAN_FRONTEND=noninteractive apt-get install -y -q cmake g++ >/dev/null; } ||
      fail "cannot install cmake and g++"
  else
    fail "cmake and g++ are needed"
  fi
fi
mkdir -p "$build"
# On Windows only the GUI stand-in comes from the Linux build.
targets=()
[ $windows = 1 ] && targets=(--target zeb_guistub)
if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF &&
  cmake --build "$build" -j "$(nproc)" "${targets[@]}"; } >"$build/demo-build.log" 2>&1; then
  tail -30 "$build/demo-build.log"
  fail "the build failed (whole log: $build/demo-build.log)"
fi
zeb=$build/zeb
sims=$build/sim/bin
exe=""
launcher=""
if [ $windows = 1 ]; then
  heading "Building zeb.exe and the agent simulators for Windows (MinGW-w64, in $winbuild)"
  if ! command -v x86_64-w64-mingw32-g++-posix >/dev/null 2>&1 || ! command -v wine >/dev/null 2>&1; then
    if [ "$(id -u)" = 0 ] && command -v apt-get >/dev/null 2>&1; then
      say "installing the MinGW-w64 cross compiler and Wine ..."
      { DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null &&
        DEBIAN_FRONTEND=noninteractive apt-get install -y -q \
          --no-install-recommends g++-mingw-w64-x86-64 wine wine64 >/dev/null; } || fail "cannot install MinGW-w64 and Wine"
    else
      fail "x86_64-w64-mingw32-g++-posix and wine are needed"
    fi
  fi
  mkdir -p "$winbuild"
  if ! { cmake -S "$here" -B "$winbuild" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw-w64.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF &&
    cmake --build "$winbuild" -j "$(nproc)" --target zeb sim_kesp sim_qdxrexec sim_qdx sim_qdxproxy; } \
    >"$winbuild/demo-build.log" 2>&1; then
    tail -30 "$winbuild/demo-build.log"
    fail "the Windows build failed (whole log: $winbuild/demo-build.log)"
  fi
  zeb=${ZEB_DEMO_WIN_ZEB:-$winbuild/zeb.exe}
  sims=$winbuild/sim/bin
  exe=.exe
  launcher=wine
  . "$here/scripts/wine-setup.sh"
fi
for p in "$zeb" "$sims/kesp$exe" "$sims/qdxrexec.exe" "$sims/qdx.exe" "$sims/qdxproxy.exe" "$build/demo/zeb_guistub"; do
  [ -x "$p" ] || fail "the build made no $p"
done
say "built: $zeb, the simulators in $sims, and $build/demo/zeb_guistub"

# A path as zeb and the simulators see it: on Windows "/a/b" is "Z:\a\b".
host_path() {
  if [ $windows = 1 ]; then
    local p=${1//\//\\}
    printf 'Z:%s' "$p"
  else
    printf '%s' "$1"
  fi
}

# ---------------------------------------------------------------- the KOV tree
scratch=${ZEB_DEMO_DIR:-$(mktemp -d "${TMPDIR:-/tmp}/zebdemo.XXXXXX")}
mkdir -p "$scratch"
scratch=$(cd "$scratch" && pwd)
kov=$scratch/kov
rm -rf "$kov" "$scratch/varnu-agent" "$scratch/kesp2-agent" "$scratch"/*.txt
varnu_requests=$kov/topology/vdom_vsrv01/requests
kesp2_requests=$kov/topology/ksp2_ksrv01/requests
mkdir -p "$kov/bin" "$varnu_requests/temp" "$kesp2_requests/temp" "$kov/staging/editor-2.1" "$kov/staging/viewer-3.0"
echo "editor 2.1 package" >"$kov/staging/editor-2.1/editor-2.1.pkg"
echo "viewer 3.0 package" >"$kov/staging/viewer-3.0/viewer-3.0.pkg"

varnu_state=$scratch/varnu-agent
kesp2_state=$scratch/kesp2-agent
export KOVPATH
KOVPATH=$(host_path "$kov")
export ZEB_DEMO_KOV=$kov
export ZEB_DEMO_ZEB=$zeb
export ZEB_DEMO_LAUNCHER=$launcher
export ZEB_DEMO_ACCOUNT=$scratch/account.txt
export VARNU_SIM_STATE KESP2_SIM_STATE
VARNU_SIM_STATE=$(host_path "$varnu_state")
KESP2_SIM_STATE=$(host_path "$kesp2_state")
unset RQDATAFILE WYVUSER WYVPASS NUMREQ KESPBASE KOVTOOLS SIM_TOOL_CALLER
: >"$ZEB_DEMO_ACCOUNT"
# shellcheck source=demo/report.sh
. "$here/demo/report.sh"

# The GUI stand-in listens before anything can finish.
"$build/demo/zeb_guistub" "$scratch/gui-port.txt" 2 $((wait_seconds * 3)) >"$scratch/gui.txt" 2>&1 &
gui_pid=$!
trap 'kill $gui_pid 2>/dev/null' EXIT
for _ in $(seq 100); do
  [ -s "$scratch/gui-port.txt" ] && break
  sleep 0.1
done
gui_port=$(cat "$scratch/gui-port.txt" 2>/dev/null) || fail "the GUI stand-in did not start"

cat >"$kov/bin/zeb.ini" <<EOF
[Options]
; The GUI listens here for the datagram that says a request file finished.
GuiInetName=127.0.0.1
GuiInetPort=$gui_port
; The agents' command-line tools: here the simulators.
VarnuName=$(host_path "$sims/kesp$exe")
Kesp2Rexec=$(host_path "$sims/qdxrexec.exe")
EOF

# The staging copy, below KOVPATH ("%\" ends the variable's name on Windows,
# where KOVPATH is a drive path).
staging='%%KOVPATH/staging/%0'
[ $windows = 1 ] && staging='%%KOVPATH%\staging\%0'
cat >"$kov/bin/request.rul" <<EOF
; How the GUI's requests become request lines. Column 0 of every line is
; replaced by the first letter of the GUI's request file (V: Varnu, K: Kesp2);
; then come the failure action, the success action, the state, the sequence
; number, the command and its parameters. %0, %1 ... are the GUI request's
; parameters; %%NAME is an environment variable.

[install-varnu]
; Parameters: object, target.
; Build the object and put it into the catalogue, send it from the server to
; the target and install it there, check that it is installed, and remove
; the local staging copy.
V Q N null       bld. %0
V Q N null       cat. %0
V Q N null       send %0 noforce %1
V Q N null       inst %0 force %1
V Q N null       lscm %0 %1
V N N null       ldel $staging force

[install-kesp2]
; Parameters: package.
; Build the package into the catalogue, check the catalogue entry, install
; it, check that it is installed, run its set-up on the target, and remove
; the local staging copy.
K Q N null       bld. %0
K Q N null       ls.. %0
K Q N null       inst %0 force
K Q N null       lscm %0
K Q N null       exec %0.setup /quiet
K N N null       ldel $staging force
EOF

# The simulated agents: automatic completion, the Varnu agent asking for a
# user and password, the Kesp2 agent knowing the package, and both calling
# the demo's termination procedure, which runs zeb and reports the run.
varnu_tool() { $launcher "$sims/kesp$exe" "$@"; }
kesp2_tool() { $launcher "$sims/qdxproxy.exe" "$@"; }
varnu_tool simctl mode auto >/dev/null || fail "the Varnu simulator does not start"
varnu_tool simctl set user demo >/dev/null
varnu_tool simctl set password "$password" >/dev/null
kesp2_tool simctl mode auto >/dev/null || fail "the Kesp2 simulator does not start"
echo "ZEB.TERM.PROC.1=$(host_path "$here/demo/termproc.sh")" >"$varnu_state/termprocs"
echo "ZEB.TERM.PROC.1=$(host_path "$here/demo/termproc.sh")" >"$kesp2_state/termprocs"
echo "viewer-3.0" >>"$kesp2_state/packages"

heading "The installation"
say "scratch folder   $scratch"
say "KOV tree         $kov"
say "GUI stand-in     listening on 127.0.0.1 port $gui_port"
[ $windows = 1 ] && say "Windows build    $zeb and the simulators, run by Wine; KOVPATH=$KOVPATH"
say "Varnu agent      $sims/kesp$exe (state $VARNU_SIM_STATE, automatic, user demo)"
say "Kesp2 agent      $sims/qdxrexec.exe (state $KESP2_SIM_STATE, automatic)"
say
say "$kov/bin/zeb.ini:"
sed 's/^/  | /' "$kov/bin/zeb.ini"
say
say "$kov/bin/request.rul:"
sed 's/^/  | /' "$kov/bin/request.rul"

# ---------------------------------------------------------------- the runs
account_shown=0
show_account() {
  local size
  size=$(wc -c <"$ZEB_DEMO_ACCOUNT")
  if [ "$size" -gt "$account_shown" ]; then
    tail -c +"$((account_shown + 1))" "$ZEB_DEMO_ACCOUNT" | head -c "$((size - account_shown))"
    account_shown=$size
  fi
}

datagrams_shown=0
# submit FAMILY DIRECTORY NAME USER-OPTIONS... : the GUI's part for one file.
submit() {
  local family=$1 dir=$2 name=$3
  shift 3
  local mark
  mark=$(wc -c <"$ZEB_DEMO_ACCOUNT")
  heading "$family: the GUI submits $dir/$name"
  sed 's/^/  | /' "$dir/$name" | tr -d '\r'
  demo_run_zeb "the GUI" /REQUEST "$(host_path "$dir/$name")" "$@"
  show_account

  # The agent completes each request by itself and starts zeb again; wait
  # until a run reports that the file finished.
  local waited=0
  until grep -q '^==== request file finished' <(tail -c +"$((mark + 1))" "$ZEB_DEMO_ACCOUNT"); do
    show_account
    [ $waited -ge $((wait_seconds * 10)) ] && {
      say "no finished request file after $wait_seconds seconds; the agents' queues:"
      varnu_tool simctl queue
      kesp2_tool simctl queue
      fail "$family request file did not finish"
    }
    sleep 0.1
    waited=$((waited + 1))
  done
  show_account

  # The GUI's side: the datagram.
  waited=0
  until [ "$(grep -c '^datagram' "$scratch/gui.txt")" -gt "$datagrams_shown" ]; do
    [ $waited -ge $((wait_seconds * 10)) ] && fail "the GUI stand-in received no datagram for the $family file"
    sleep 0.1
    waited=$((waited + 1))
  done
  datagrams_shown=$((datagrams_shown + 1))
  say
  say "---- the GUI stand-in received: $(grep '^datagram' "$scratch/gui.txt" | sed -n "${datagrams_shown}p")"
}

printf '; Roll out the editor to workstation WKS017 through the Varnu agent\r\ninstall-varnu editor-2.1 WKS017\r\n' >"$varnu_requests/Vrollout"
submit Varnu "$varnu_requests" Vrollout /U demo /P "$password"

printf '; Install the viewer on this system through the Kesp2 agent\r\ninstall-kesp2 viewer-3.0\r\n' >"$kesp2_requests/Kviewer"
submit Kesp2 "$kesp2_requests" Kviewer

# ---------------------------------------------------------------- the outcome
heading "Outcome"
# The names in the folders given that match the glob PATTERN, on one line.
names_matching() {
  local pattern=$1 dir f names=""
  shift
  for dir in "$@"; do
    for f in "${dir%/}"/$pattern; do
      [ -e "$f" ] && names="$names${names:+ }${f##*/}"
    done
  done
  printf '%s' "$names"
}
varnu_file=$(names_matching '*#*' "$varnu_requests")
kesp2_file=$(names_matching '*#*' "$kesp2_requests")
say "Varnu request file:  $varnu_file"
say "Kesp2 request file:  $kesp2_file"
staging_left=$(names_matching '*' "$kov/staging")
data_left=$(names_matching '*' "$varnu_requests/temp" "$kesp2_requests/temp")
say "staging copies left (the clean-up removes them): ${staging_left:-none}"
say "request data files left (a finished file takes its own along): ${data_left:-none}"
if grep -lq -- "$password" "$kov"/bin/zeblog.txt "$kov"/bin/zebtrace*.txt 2>/dev/null; then
  say "the password appears in the trace or the message log: NOT AS IT SHOULD BE"
  leak=1
else
  say "the password appears in no trace or message-log file"
  leak=0
fi
say "everything is kept in $scratch (trace and message log in $kov/bin)"
case "$varnu_file/$kesp2_file" in
  *'#ready/'*'#ready') [ $leak = 0 ] && {
    say "DEMO SUCCEEDED: both request files are ready"
    exit 0
  } ;;
esac
fail "not both request files ended ready"
