#!/usr/bin/env bash
# Times ZELCMP -S (side-by-side listing) against diff -y on the generated
# compare pairs (100,000 and 500,000 lines, about 1% changed), whole
# processes with the listing to /dev/null.
#
#   bench/cmp_side.sh [build folder] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-5}
zelcmp=$build/bin/ZELCMP
if [[ ! -x $zelcmp ]]; then
  echo "no $zelcmp: build the ZELCMP target first" >&2
  exit 1
fi
if [[ $(id -u) -eq 0 ]] && ! command -v hyperfine >/dev/null; then
  apt-get update -qq >/dev/null && apt-get install -y -qq hyperfine >/dev/null || true
fi

work=$(mktemp -d /tmp/zel_cmp_side.XXXXXX)
trap 'rm -rf "$work"' EXIT
for lines in 100000 500000; do
  old=$work/$lines.old new=$work/$lines.new
  python3 "$here/bench/cmp_gen_pairs.py" "$old" "$new" "$lines" code 7
  echo "== $lines lines"
  hyperfine -N -i --warmup 1 --runs "$runs" --export-json "$work/t.json" --output=null \
    "diff -y -W 163 $old $new" "$zelcmp -S $old $new" "$zelcmp -Z $old $new" >/dev/null 2>&1
  python3 - "$work/t.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
base = r[0]["median"]
for x in r:
    words = x["command"].split()
    name = words[0].rsplit("/", 1)[-1] + " " + words[1]
    print(f"  {name:<10} median {x['median']*1000:9.1f} ms  ({x['median']/base:5.2f} x diff -y)")
PY
done
