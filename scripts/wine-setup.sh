# SPDX-License-Identifier: Apache-2.0
# shellcheck shell=bash
# Sourced by the scripts that run Windows programs under Wine: quiet Wine,
# no desktop integration, one persistent server and a prefix made once.
export WINEDEBUG=-all
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
# One persistent server for every run; with it running, a run whose output
# is piped does not stall for seconds. It must not hold our output open.
# One that already runs (an earlier call) is kept.
wineserver -p </dev/null >/dev/null 2>&1 || true
# The prefix is made once, before programs may start in parallel.
wine wineboot --init </dev/null >/dev/null 2>&1 || true
