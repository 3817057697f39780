#!/usr/bin/env bash
# Times ZELCMP -C and -G against GNU diff on generated pairs (100,000 and
# 500,000 lines with about 1% of the lines changed, and a 100,000-line pair
# of mostly repeated lines), whole processes with the report to /dev/null,
# and measures ZELCMP's peak memory. Goals: -C within twice diff's median on
# the 1% pairs; peak memory within four times the two files plus 16 MiB.
# Medians and best runs are both shown: on a busy machine the best runs are
# the steadier figure.
#
#   bench/cmp_compare.sh [build folder] [runs]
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
  apt-get update -qq >/dev/null && apt-get install -y -qq hyperfine diffutils time >/dev/null || true
fi

work=$(mktemp -d /tmp/zel_cmp_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

run_pair() {
  local label=$1 lines=$2 kind=$3
  local old=$work/$label.old new=$work/$label.new
  python3 "$here/bench/cmp_gen_pairs.py" "$old" "$new" "$lines" "$kind" 7
  local bytes=$(($(wc -c <"$old") + $(wc -c <"$new")))
  echo "== $label: $(wc -l <"$old") / $(wc -l <"$new") lines, $bytes bytes in all"
  if command -v hyperfine >/dev/null; then
    hyperfine -N -i --warmup 1 --runs "$runs" --export-json "$work/$label.json" --output=null \
      "diff $old $new" "$zelcmp -C $old $new" "$zelcmp -G $old $new" >/dev/null 2>&1
    python3 - "$work/$label.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
base = r[0]["median"]
best = r[0]["min"]
for x in r:
    words = x["command"].split()
    name = words[0].rsplit("/", 1)[-1] + ("" if words[0] == "diff" else " " + words[1])
    print(f"  {name:<12} median {x['median']*1000:9.1f} ms  ({x['median']/base:5.2f} x diff)"
          f"  best {x['min']*1000:9.1f} ms  ({x['min']/best:5.2f} x diff)")
PY
  fi
  local peak
  peak=$(/usr/bin/time -f %M -o "$work/peak" "$zelcmp" -C "$old" "$new" >/dev/null 2>&1; cat "$work/peak")
  local limit=$(( (4 * bytes + 16 * 1048576) / 1024 ))
  echo "  ZELCMP -C peak memory ${peak} KiB (goal ${limit} KiB)"
}

run_pair code100k 100000 code
run_pair code500k 500000 code
run_pair repeated100k 100000 repeated
