#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Judges a Debian package of zeb as a Debian maintainer would: lintian
# --pedantic (no error, no warning), the hardening of its programs read back
# from the binaries, its Depends line, the version its programs, manual
# pages and changelog carry; then installs it with dpkg, runs
# scripts/install-check.sh on the installed files, removes and purges it and
# checks that none of its files is left. Needs root and dpkg.
#
#   bash scripts/package-check.sh DEB SIMS
#
# SIMS is a folder whose sim/bin holds the agent simulators (a build folder,
# or the output folder of scripts/build-deb.sh).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deb=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sims=$(cd "$2" && pwd)
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebpkg.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

fail() {
  echo "package check FAILED: $*" >&2
  exit 1
}
echo "package: $deb"

# --- lintian: the informational tags it still prints are overridden in
# packaging/debian/lintian-overrides, each with its reason.
start=$SECONDS
lintian --pedantic --display-info --display-experimental "$deb" >"$scratch/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$scratch/lintian.txt" >"$scratch/tags" || true
if [ -s "$scratch/tags" ]; then
  sed 's/^/lintian: /' "$scratch/tags"
else
  echo "lintian: no tag"
fi
grep -Eq '^[EW]: ' "$scratch/tags" && fail "lintian reports an error or a warning"
echo "lintian: $((SECONDS - start)) s"

# --- hardening, read back from the binaries. hardening-check finds PIE, the
# stack protector, fortified calls, RELRO and immediate binding. Control-flow
# protection it reads from the ELF property note, which the linker drops
# when one linked object lacks it, as Debian 12's crt1.o does; the
# instrumentation itself (endbr64 at function entries) is counted instead.
dpkg-deb -x "$deb" "$scratch/root"
programs=("$scratch/root/usr/bin/zeb" "$scratch/root/usr/bin/zebstat")
hardening-check --nocfprotection "${programs[@]}" | sed "s|$scratch/root||" || fail "hardening-check finds a feature missing"
for program in "${programs[@]}"; do
  entries=$(objdump -d --no-show-raw-insn "$program" | grep -c 'endbr64' || true)
  echo "${program#"$scratch/root"}: control-flow protection: $entries endbr64 instructions"
  [ "$entries" -gt 100 ] || fail "${program#"$scratch/root"} is not built with -fcf-protection"
done

# --- what the package declares and holds.
version=$(dpkg-deb -f "$deb" Version)
depends=$(dpkg-deb -f "$deb" Depends)
echo "version: $version"
echo "depends: $depends"
suggests=$(dpkg-deb -f "$deb" Suggests)
echo "suggests: $suggests"
[[ ",$suggests," == *"logrotate"* ]] || fail "the package does not suggest logrotate"
for lib in libc6 libstdc++6; do
  [[ ",$depends" == *", $lib "* || ",$depends" == *",$lib "* ]] || fail "the package does not depend on $lib"
done
upstream=${version%-*}
[ "$("$scratch/root/usr/bin/zeb" --version | tr -d '\r')" = "zeb $upstream" ] || fail "zeb --version does not say $upstream"
[ "$("$scratch/root/usr/bin/zebstat" --version)" = "zebstat $upstream" ] || fail "zebstat --version does not say $upstream"
for page in zeb zebstat; do
  zcat "$scratch/root/usr/share/man/man1/$page.1.gz" | grep -q "^\.TH .* \"zeb $upstream\" " ||
    fail "the header of $page(1) does not name $upstream"
done
changelog=$scratch/root/usr/share/doc/zeb/changelog.Debian.gz
zcat "$changelog" >"$scratch/changelog"
[ "$(dpkg-parsechangelog -l "$scratch/changelog" -S Version)" = "$version" ] ||
  fail "the newest changelog entry is not $version"
dpkg-parsechangelog -l "$scratch/changelog" --format rfc822 --all >/dev/null 2>"$scratch/parse.log"
[ ! -s "$scratch/parse.log" ] || fail "dpkg-parsechangelog: $(cat "$scratch/parse.log")"
entries=$(dpkg-parsechangelog -l "$scratch/changelog" --format rfc822 --all -S Version | grep -c .)
sections=$(grep -c '^## ' "$here/CHANGELOG.md")
[ "$entries" = "$sections" ] || fail "the changelog has $entries entries, CHANGELOG.md $sections sections"

# --- installed with dpkg; another dpkg run on this machine holds the lock
# for a moment at most.
installed=0
for _ in $(seq 20); do
  if dpkg -i "$deb" >"$scratch/dpkg.log" 2>&1; then
    installed=1
    break
  fi
  grep -q 'lock' "$scratch/dpkg.log" || break
  sleep 3
done
[ $installed = 1 ] || {
  cat "$scratch/dpkg.log" >&2
  fail "dpkg -i failed"
}
trap 'dpkg --purge zeb >/dev/null 2>&1 || true; rm -rf "$scratch"' EXIT
dpkg -L zeb >"$scratch/files"
bash "$here/scripts/install-check.sh" "$sims" /usr
dpkg --purge zeb >"$scratch/dpkg.log" 2>&1 || {
  cat "$scratch/dpkg.log" >&2
  fail "dpkg --purge failed"
}
while read -r path; do
  [ -d "$path" ] || [ ! -e "$path" ] || fail "$path is left after the purge"
done <"$scratch/files"
echo "package check passed: $(basename "$deb")"
