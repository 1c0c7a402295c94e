# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=bash
# Shared by demo/run.sh and demo/termproc.sh: runs zeb once and writes an
# account of the run. Sourced, not run.
#
# Expects KOVPATH (the demo's KOV tree), ZEB_DEMO_ZEB (the zeb program) and
# ZEB_DEMO_ACCOUNT (the file the accounts are appended to). For zeb.exe under
# Wine also ZEB_DEMO_LAUNCHER (wine) and ZEB_DEMO_KOV, the tree's Linux path
# (KOVPATH then holds its Windows form).

# The request files of the request directory that changed last (a run
# renames its file when it ends), one path a line.
demo_request_files() {
  local newest
  # The newest by change time: ls sorts by it; the names are zeb's own.
  # shellcheck disable=SC2012
  newest=$(ls -1tc "${ZEB_DEMO_KOV:-$KOVPATH}"/topology/*/requests/*#* 2>/dev/null | head -1)
  [ -n "$newest" ] || return 0
  local f
  for f in "${newest%/*}"/*#*; do
    [ -f "$f" ] && printf '%s\n' "$f"
  done
}

# The argument list as it may be shown: the value after /P is masked.
demo_shown_args() {
  local shown="" masked=0 a
  for a in "$@"; do
    if [ $masked = 1 ]; then a="********"; fi
    masked=0
    [ "$a" = "/P" ] && masked=1
    shown="$shown $a"
  done
  printf '%s' "$shown"
}

# demo_run_zeb WHO ARGS...: runs zeb with ARGS, then appends to the account
# who started it, in which mode, how it ended, the request file's lines and
# the messages the run wrote. Returns zeb's exit status.
demo_run_zeb() {
  local who=$1
  shift
  # One run at a time in the account: an agent calls its termination
  # procedure as soon as the run that submitted the request has ended, and
  # that call waits here until the run before it has been written down.
  local lock
  exec {lock}>>"$ZEB_DEMO_ACCOUNT.lock"
  flock "$lock"
  local log="${ZEB_DEMO_KOV:-$KOVPATH}/bin/zeblog.txt"
  local before=0
  [ -f "$log" ] && before=$(wc -c <"$log")
  local out
  out=$(mktemp)
  ${ZEB_DEMO_LAUNCHER:-} "$ZEB_DEMO_ZEB" "$@" >"$out" 2>&1 {lock}>&-
  local status=$?

  local mode messages outcome
  if [ "${1:-}" = "/REQUEST" ] || printf '%s\n' "$@" | grep -qx '/REQUEST'; then
    mode="GUI submission"
  else
    mode="termination procedure for server ${1:-?}, originator ${2:-?}, sequence number ${3:-?}, completion code ${6:-?}"
  fi
  messages=$(tail -c +"$((before + 1))" "$log" 2>/dev/null | tr -d '\r')
  case "$messages" in
    *ZEB0010*) outcome="waits for an asynchronous request" ;;
    *ZEB0011*) outcome="request file finished: ready" ;;
    *ZEB0012*) outcome="request file finished: failed" ;;
    *) outcome="ended without finishing or waiting" ;;
  esac

  local report
  report=$(mktemp)
  {
    echo
    echo "---- zeb started by $who: zeb$(demo_shown_args "$@")"
    echo "     mode: $mode"
    echo "     exit status $status; $outcome"
    if [ -s "$out" ]; then
      echo "     zeb printed:"
      sed 's/^/       /' "$out"
    fi
    demo_request_files | while IFS= read -r f; do
      echo "     request file ${f##*/}:"
      tr -d '\r' <"$f" | sed 's/^/       | /'
    done
    echo "     message log of this run:"
    printf '%s\n' "$messages" | sed 's/^/       /'
    case "$outcome" in request*) echo "==== $outcome" ;; esac
  } >"$report"
  cat "$report" >>"$ZEB_DEMO_ACCOUNT"
  rm -f "$out" "$report"
  exec {lock}>&-
  return $status
}
