#!/usr/bin/env bash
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
#   bash demo/run.sh            (ZEB_DEMO_DIR=folder to choose the scratch folder)
set -uo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZEB_BUILD:-$here/build-release}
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
    DEBIAN_FRONTEND=noninteractive apt-get update -q >/dev/null && DEBIAN_FRONTEND=noninteractive apt-get install -y -q cmake g++ >/dev/null ||
      fail "cannot install cmake and g++"
  else
    fail "cmake and g++ are needed"
  fi
fi
mkdir -p "$build"
if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF &&
  cmake --build "$build" -j "$(nproc)"; } >"$build/demo-build.log" 2>&1; then
  tail -30 "$build/demo-build.log"
  fail "the build failed (whole log: $build/demo-build.log)"
fi
zeb=$build/zeb
sims=$build/sim/bin
for p in "$zeb" "$sims/kesp" "$sims/qdxrexec.exe" "$sims/qdx.exe" "$sims/qdxproxy.exe" "$build/demo/zeb_guistub"; do
  [ -x "$p" ] || fail "the build made no $p"
done
say "built: $zeb, the simulators in $sims, and $build/demo/zeb_guistub"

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

export KOVPATH=$kov
export ZEB_DEMO_ZEB=$zeb
export ZEB_DEMO_ACCOUNT=$scratch/account.txt
export VARNU_SIM_STATE=$scratch/varnu-agent
export KESP2_SIM_STATE=$scratch/kesp2-agent
unset RQDATAFILE WYVUSER WYVPASS NUMREQ KESPBASE KOVTOOLS
: >"$ZEB_DEMO_ACCOUNT"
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
VarnuName=$sims/kesp
Kesp2Rexec=$sims/qdxrexec.exe
EOF

cat >"$kov/bin/request.rul" <<'EOF'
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
V N N null       ldel %%KOVPATH/staging/%0 force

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
K N N null       ldel %%KOVPATH/staging/%0 force
EOF

# The simulated agents: automatic completion, the Varnu agent asking for a
# user and password, the Kesp2 agent knowing the package, and both calling
# the demo's termination procedure, which runs zeb and reports the run.
"$sims/kesp" simctl mode auto >/dev/null || fail "the Varnu simulator does not start"
"$sims/kesp" simctl set user demo >/dev/null
"$sims/kesp" simctl set password "$password" >/dev/null
"$sims/qdxproxy.exe" simctl mode auto >/dev/null || fail "the Kesp2 simulator does not start"
echo "ZEB.TERM.PROC.1=$here/demo/termproc.sh" >"$VARNU_SIM_STATE/termprocs"
echo "ZEB.TERM.PROC.1=$here/demo/termproc.sh" >"$KESP2_SIM_STATE/termprocs"
echo "viewer-3.0" >>"$KESP2_SIM_STATE/packages"

heading "The installation"
say "scratch folder   $scratch"
say "KOV tree         $kov"
say "GUI stand-in     listening on 127.0.0.1 port $gui_port"
say "Varnu agent      $sims/kesp (state $VARNU_SIM_STATE, automatic, user demo)"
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
  demo_run_zeb "the GUI" /REQUEST "$dir/$name" "$@"
  show_account

  # The agent completes each request by itself and starts zeb again; wait
  # until a run reports that the file finished.
  local waited=0
  until grep -q '^==== request file finished' <(tail -c +"$((mark + 1))" "$ZEB_DEMO_ACCOUNT"); do
    show_account
    [ $waited -ge $((wait_seconds * 10)) ] && {
      say "no finished request file after $wait_seconds seconds; the agents' queues:"
      "$sims/kesp" simctl queue
      "$sims/qdxproxy.exe" simctl queue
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
varnu_file=$(ls "$varnu_requests" | grep '#' || true)
kesp2_file=$(ls "$kesp2_requests" | grep '#' || true)
say "Varnu request file:  $varnu_file"
say "Kesp2 request file:  $kesp2_file"
staging_left=$(ls "$kov/staging" | tr '\n' ' ')
data_left=$(ls "$varnu_requests/temp" "$kesp2_requests/temp" | grep -v ':$' | grep -v '^$' | tr '\n' ' ')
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
