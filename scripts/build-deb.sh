#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the Debian package of the checkout's commit (HEAD) twice, each from
# its own clone in a folder of its own, with the release build, and checks
# that both packages are the same bytes. Prints the package's SHA-256 and
# size and leaves it in OUTDIR (default build-packages/), with the agent
# simulators of the first build (the Varnu one, kesp, and the Kesp2 ones,
# qdxrexec.exe, qdx.exe and qdxproxy.exe) in OUTDIR/sim/bin for README's
# "try it without agents" and scripts/package-check.sh.
# Uncommitted changes are not part of the package.
#
#   bash scripts/build-deb.sh [--once] [-j N] [OUTDIR]
#
#   --once   one build only, without the comparison (quicker, for a try)
#   -j N     build jobs (default: the number of cores)
#
# The builds run without ccache: an object taken from the first build would
# hide a difference the second one makes.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
usage() {
  echo "usage: bash scripts/build-deb.sh [--once] [-j N] [OUTDIR]" >&2
  exit 2
}
builds=2
jobs=$(nproc)
while [ $# -gt 0 ]; do
  case $1 in
    --once) builds=1 ;;
    -j)
      [ $# -ge 2 ] || usage
      jobs=$2
      shift
      ;;
    -j*) jobs=${1#-j} ;;
    -*) usage ;;
    *) break ;;
  esac
  shift
done
[ $# -le 1 ] || usage
[[ $jobs =~ ^[1-9][0-9]*$ ]] || {
  echo "build-deb.sh: -j takes a number of jobs from 1, not '$jobs'" >&2
  usage
}
out=${1:-$here/build-packages}
mkdir -p "$out"
out=$(cd "$out" && pwd)

commit=$(git -C "$here" rev-parse HEAD)
[ -z "$(git -C "$here" status --porcelain --untracked-files=no)" ] ||
  echo "note: the checkout has uncommitted changes; the package is built from commit $commit"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zebdeb.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

simulators=(sim_kesp sim_qdxrexec sim_qdx sim_qdxproxy)

# build N FOLDER: clones the commit into FOLDER/<name>, builds and packages it.
build() {
  local n=$1 src=$2
  local start=$SECONDS
  git clone -q --shared --no-checkout "$here" "$src"
  git -C "$src" checkout -q --detach "$commit"
  CCACHE_DISABLE=1 cmake -S "$src" -B "$src/build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF -DZEB_BENCH=OFF \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >"$scratch/configure$n.log" 2>&1 || {
    cat "$scratch/configure$n.log" >&2
    return 1
  }
  local targets=(zeb zebstat)
  [ "$n" = 1 ] && targets+=("${simulators[@]}")
  CCACHE_DISABLE=1 cmake --build "$src/build" -j "$jobs" --target "${targets[@]}" >"$scratch/build$n.log" 2>&1 || {
    tail -40 "$scratch/build$n.log" >&2
    return 1
  }
  (cd "$src/build" && cpack -G DEB >"$scratch/cpack$n.log" 2>&1) || {
    cat "$scratch/cpack$n.log" >&2
    return 1
  }
  echo "build $n ($src): $((SECONDS - start)) s"
}

# Two folders of different names and depths: a build path that reached the
# package would differ between them.
build 1 "$scratch/one/zeb"
debs=("$scratch"/one/zeb/build/zeb_*.deb)
if [ $builds = 2 ]; then
  mkdir -p "$scratch/second/folder"
  build 2 "$scratch/second/folder/zeb-source"
  other=("$scratch"/second/folder/zeb-source/build/zeb_*.deb)
  if ! cmp "${debs[0]}" "${other[0]}"; then
    echo "the two builds of $commit gave different packages" >&2
    if command -v diffoscope >/dev/null 2>&1; then
      diffoscope "${debs[0]}" "${other[0]}" >&2 || true
    fi
    exit 1
  fi
  echo "two builds of $commit, byte for byte the same: $(basename "${debs[0]}")"
fi
rm -f "$out"/zeb_*.deb
cp "${debs[0]}" "$out/"
rm -rf "$out/sim"
mkdir -p "$out/sim"
cp -r "$scratch/one/zeb/build/sim/bin" "$out/sim/"
for sim in kesp qdxrexec.exe qdx.exe qdxproxy.exe; do
  [ -x "$out/sim/bin/$sim" ] || {
    echo "build-deb.sh: the simulator $sim was not built" >&2
    exit 1
  }
done
deb=$out/$(basename "${debs[0]}")
echo "package: $deb"
echo "size:    $(stat -c %s "$deb") bytes"
echo "SHA-256: $(sha256sum "$deb" | cut -d' ' -f1)"
