#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The format check of the manual pages: man renders each without a warning
# and lexgrog finds its NAME line.
set -euo pipefail
cd "$(dirname "$0")/.."
status=0
for page in docs/man/*.[1-8]; do
  if command -v man >/dev/null 2>&1; then
    warnings=$(MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null || echo "man failed")
    [ -z "$warnings" ] || {
      echo "$page: $warnings"
      status=1
    }
  fi
  if command -v lexgrog >/dev/null 2>&1; then
    lexgrog "$page" >/dev/null || {
      echo "$page: lexgrog finds no NAME line"
      status=1
    }
  fi
done
if ! command -v man >/dev/null 2>&1 && ! command -v lexgrog >/dev/null 2>&1; then
  echo "neither man nor lexgrog is installed: the pages are not checked"
  exit 77
fi
exit $status
