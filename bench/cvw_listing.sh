#!/usr/bin/env bash
# Times ZELCVW -L on a generated C file of about 250,000 lines against
# cat -n and pr -n on the same file (output to /dev/null) and prints the
# ratio to cat -n. Goal: within four times cat -n.
#
#   bench/cvw_listing.sh [build folder] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-10}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
if [[ ! -x $zelcvw ]]; then
  echo "no $zelcvw: build the ZELCVW target first" >&2
  exit 1
fi
if ! command -v hyperfine >/dev/null && [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq >/dev/null && apt-get install -y -qq hyperfine >/dev/null || true
fi

work=$(mktemp -d /tmp/zel_cvw_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/big.c
python3 "$here/bench/cvw_gen.py" "$src" 250000

echo "source: $(wc -l <"$src") lines, $(wc -c <"$src") bytes"
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/t.json" \
    "cat -n $src" "pr -n -t $src" "$zelcvw -L $src" \
    --output=null 2>/dev/null | grep -E "Time|±|Benchmark" || true
  python3 - "$work/t.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
cat, cat_min = r[0]["median"], r[0]["min"]
for x in r:
    name = x['command'].split()[0].rsplit('/', 1)[-1]
    print(f"{name:>10}: median {x['median']*1000:8.1f} ms ({x['median']/cat:5.2f} x cat -n),"
          f" best {x['min']*1000:8.1f} ms ({x['min']/cat_min:5.2f} x)")
PY
else
  for cmd in "cat -n" "pr -n -t" "$zelcvw -L"; do
    start=$(date +%s.%N)
    for ((i = 0; i < runs; i++)); do $cmd "$src" >/dev/null 2>&1; done
    end=$(date +%s.%N)
    echo "$cmd: $(echo "($end - $start) * 1000 / $runs" | bc -l | cut -c1-7) ms"
  done
fi
