#!/usr/bin/env bash
# Times ZELCMP -NCS (step count over a tree of about 20,000 small C files in
# about 500 folders) against the step counters Debian has: cloc and
# sloccount (tokei where it is installed, held to one thread). Goal: no
# slower than the fastest single-threaded peer.
#
#   bench/cmp_steps.sh [build folder] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-3}
zelcmp=$build/bin/ZELCMP
if [[ ! -x $zelcmp ]]; then
  echo "no $zelcmp: build the ZELCMP and zeldir targets first" >&2
  exit 1
fi
if [[ $(id -u) -eq 0 ]]; then
  for tool in hyperfine cloc sloccount; do
    if ! command -v $tool >/dev/null; then
      apt-get update -qq >/dev/null 2>&1 || true
      apt-get install -y -qq $tool >/dev/null 2>&1 || true
    fi
  done
fi

work=$(mktemp -d /tmp/zel_cmp_steps.XXXXXX)
trap 'rm -rf "$work"' EXIT
python3 "$here/bench/cmp_gen_tree.py" "$work/tree"
echo "tree: $(find "$work/tree" -type f | wc -l) files in $(find "$work/tree" -type d | wc -l) folders"

commands=("$zelcmp -NCS $work/tree")
command -v cloc >/dev/null && commands+=("cloc --quiet $work/tree")
command -v sloccount >/dev/null && commands+=("sloccount --datadir $work/sloc $work/tree")
command -v tokei >/dev/null && commands+=("env RAYON_NUM_THREADS=1 tokei $work/tree")
mkdir -p "$work/sloc"

hyperfine -N -i --warmup 1 --runs "$runs" --export-json "$work/t.json" --output=null \
  "${commands[@]}" >/dev/null 2>&1
python3 - "$work/t.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
base = r[0]["median"]
for x in r:
    name = x["command"].split()[0].rsplit("/", 1)[-1]
    if name == "env":
        name = "tokei (1 thread)"
    print(f"  {name:<18} median {x['median']*1000:9.1f} ms  ({x['median']/base:5.2f} x ZELCMP)")
PY
