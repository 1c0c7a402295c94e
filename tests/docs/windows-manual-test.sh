#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The manual pages as the Windows packages hold them (doc\zeb.txt and
# doc\zebstat.txt, rendered by cmake/generate.cmake with register WN 1)
# show Windows commands and paths in their examples, and the pages that man
# shows on Linux keep theirs.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
command -v groff >/dev/null 2>&1 || {
  echo "groff is not installed"
  exit 77
}
status=0
render() { groff -man -Tascii -P-cbou "$@" 2>&1; }
grep -q 'groff -man -Tascii -P-cbou -rWN=1 ' "$here/cmake/generate.cmake" || {
  echo "FAILED: cmake/generate.cmake does not render the Windows text with -rWN=1"
  status=1
}
# page | register | a line it must hold | a line it must not hold
while IFS='|' read -r page register holds lacks; do
  text=$(render "-rWN=$register" "$here/docs/man/$page.1")
  if ! grep -qF -- "$holds" <<<"$text" || grep -qF -- "$lacks" <<<"$text"; then
    echo "FAILED: $page.1 with WN=$register: wanted '$holds' and not '$lacks'"
    status=1
  fi
done <<'END'
zeb|1|set KOVPATH=C:\kov|export KOVPATH=/srv/kov
zeb|1|"C:\Program Files\ZEB\zeb.exe" /REQUEST %KOVPATH%\topology\vdom_vsrv01\requests\Vrollout|zeb /REQUEST $KOVPATH/
zeb|1|zeb <server> $kesp2$ <number> x 0 513 0|'$kesp2$' <number>
zebstat|1|zebstat %KOVPATH%\topology\vdom_vsrv01\requests\Vrollout#VSRV01#41#send|0 * * * *
zebstat|1|schtasks /Create /SC HOURLY|/var/lib/prometheus
zeb|0|export KOVPATH=/srv/kov|set KOVPATH=C:\kov
zeb|0|zeb <server> '$kesp2$' <number> x 0 513 0|zeb <server> $kesp2$
zebstat|0|0 * * * *  zebstat --stale 24|schtasks
END
exit $status
