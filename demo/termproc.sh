#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The demo's termination procedure: the agent simulators call it in place of
# zeb when a request has completed. It runs zeb with the agent's arguments,
# exactly as the agent would, and adds the run to the demo's account.
# shellcheck source=demo/report.sh
. "$(dirname "$0")/report.sh"
who="the Varnu agent"
# The Kesp2 agent's originator is the literal word $kesp2$.
# shellcheck disable=SC2016
[ "${2:-}" = '$kesp2$' ] && who="the Kesp2 agent"
demo_run_zeb "$who (its termination procedure)" "$@"
