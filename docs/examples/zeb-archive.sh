#!/bin/sh
# SPDX-License-Identifier: Apache-2.0
# zeb-archive.sh: moves the finished request files (phase "ready" or
# "failed") of every topology out of KOVPATH/topology/*/requests into
# ARCHIVE/<topology>/, one folder per topology. It never replaces a file:
# a name already in the archive gets the first free number, NAME.1, NAME.2,
# ... (a GUI file resubmitted ends under the same name again and again).
# Unfinished files are never touched.
#
# Usage: zeb-archive.sh [-d DAYS] [-s SEPARATOR] ARCHIVE
#   -d DAYS       only files not changed for DAYS days or more (default 0)
#   -s SEPARATOR  the ZebSeparator setting, if not "#"
# KOVPATH names the installation. Exit status 0 when every finished file
# was moved, 1 when one could not be (each is named on standard error),
# 2 for a usage error. Run it as the account that runs zeb.
set -u

days=0
separator='#'
usage() {
  echo "usage: zeb-archive.sh [-d DAYS] [-s SEPARATOR] ARCHIVE" >&2
  exit 2
}
while getopts d:s: option; do
  case $option in
    d) days=$OPTARG ;;
    s) separator=$OPTARG ;;
    *) usage ;;
  esac
done
shift $((OPTIND - 1))
[ $# -eq 1 ] || usage
archive=$1
case $days in '' | *[!0-9]*) usage ;; esac
[ "${#separator}" -eq 1 ] || usage
[ -n "${KOVPATH:-}" ] || {
  echo "zeb-archive.sh: KOVPATH is not set" >&2
  exit 2
}

status=0
failed() {
  echo "zeb-archive.sh: cannot move $1: $2" >&2
  status=1
}

# The phase of a request file's name as zeb reads it: the fourth field, a
# run of separators counting as one.
phase() {
  printf '%s\n' "$1" | awk -F"[$separator]+" '{
    n = 0
    for (i = 1; i <= NF; i++) if ($i != "") { n++; if (n == 4) { print $i; exit } }
  }'
}

if [ "$days" -gt 0 ]; then age="-mtime +$((days - 1))"; else age=""; fi
for requests in "$KOVPATH"/topology/*/requests; do
  [ -d "$requests" ] || continue
  topology=$(basename "$(dirname "$requests")")
  # Regular files only, old enough, whose name reads as finished.
  # shellcheck disable=SC2086 # $age is empty or two words
  find "$requests" -mindepth 1 -maxdepth 1 -type f $age -print | sort >"${TMPDIR:-/tmp}/zeb-archive.$$"
  while IFS= read -r file; do
    name=$(basename "$file")
    case $(phase "$name") in ready | failed) ;; *) continue ;; esac
    target=$archive/$topology
    mkdir -p "$target" 2>/dev/null || {
      failed "$file" "cannot make the folder $target"
      continue
    }
    candidate=$target/$name
    n=0
    while :; do
      if [ ! -e "$candidate" ] && [ ! -L "$candidate" ]; then
        # -n: should another job take the name meanwhile, nothing is replaced
        # and the next number is tried.
        mv -n "$file" "$candidate" 2>/dev/null
        [ -e "$file" ] || break
        [ -e "$candidate" ] || {
          failed "$file" "mv to $candidate failed"
          break
        }
      fi
      n=$((n + 1))
      candidate=$target/$name.$n
    done
  done <"${TMPDIR:-/tmp}/zeb-archive.$$"
  rm -f "${TMPDIR:-/tmp}/zeb-archive.$$"
done
exit $status
