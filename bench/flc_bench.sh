#!/usr/bin/env bash
# Times ZELFLC against cmp on two 200 MB files (identical, and differing in
# 20 scattered bytes) and against diff -rq on two copies of a generated tree
# of about 20,000 small C files in 500 directories; prints the medians.
#
#   bench/flc_bench.sh [build folder] [runs]
#
# ZEL_BENCH_PLAIN=1 times with a plain loop instead of hyperfine;
# ZEL_BENCH_DIR chooses where the data is written (default /tmp).
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
runs=${2:-10}
zelflc=$build/bin/ZELFLC
if [[ ! -x $zelflc || ! -f $build/bin/libzeldir.so ]]; then
  echo "no $zelflc or libzeldir.so: build the ZELFLC target first" >&2
  exit 1
fi
if [[ -z ${ZEL_BENCH_PLAIN:-} ]] && ! command -v hyperfine >/dev/null && [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq >/dev/null && apt-get install -y -qq hyperfine >/dev/null || true
fi

work=$(mktemp -d "${ZEL_BENCH_DIR:-/tmp}/zel_flc_bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# 200 MB of pseudo-random bytes, a copy, and a copy with 20 bytes changed.
python3 - <<'PY'
import random
rng = random.Random(7)
size = 200 * 1000 * 1000
with open("big1", "wb") as f:
    block = rng.randbytes(1 << 20)
    written = 0
    while written < size:
        piece = block[: min(len(block), size - written)]
        f.write(piece)
        written += len(piece)
        block = block[1:] + block[:1]
data = open("big1", "rb").read()
open("big2", "wb").write(data)
changed = bytearray(data)
for at in sorted(rng.randrange(size) for _ in range(20)):
    changed[at] ^= 0xFF
open("big3", "wb").write(changed)
PY
python3 "$here/bench/flc_make_tree.py" t1
cp -a t1 t2
cat big1 big2 big3 >/dev/null
echo "files: 3 x 200 MB; tree: $(find t1 -type d | wc -l) directories, $(find t1 -type f | wc -l) files"

names=("ZELFLC same" "cmp same" "ZELFLC 20 bytes" "cmp 20 bytes" "ZELFLC -O0 20 bytes"
       "cmp -l 20 bytes" "ZELFLC -S trees" "diff -rq trees")
# Every command writes its report into a file, as a user who keeps it would.
commands=("$zelflc big1 big2 >out" "cmp big1 big2 >out" "$zelflc big1 big3 >out"
          "cmp big1 big3 >out" "$zelflc -O0 big1 big3 >out" "cmp -l big1 big3 >out"
          "$zelflc -S t1 t2 >out" "diff -rq t1 t2 >out")

if [[ -z ${ZEL_BENCH_PLAIN:-} ]] && command -v hyperfine >/dev/null; then
  args=()
  for i in "${!names[@]}"; do args+=(-n "${names[$i]}" "${commands[$i]}"); done
  # cmp ends with 1 when the files differ.
  # A command that cannot start at all is a broken set-up, not a result.
  for c in "${commands[@]}"; do command -v "${c%% *}" >/dev/null || { echo "cannot run: $c" >&2; exit 1; }; done
  hyperfine --ignore-failure --warmup 1 --runs "$runs" --export-json times.json "${args[@]}" >/dev/null
  python3 - times.json <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-20s median %8.1f ms  (min %8.1f, max %8.1f, %d runs)" % (
        r["command"], r["median"] * 1000, r["min"] * 1000, r["max"] * 1000, len(r["times"])))
PY
else
  for i in "${!names[@]}"; do
    times=()
    eval "${commands[$i]}" 2>/dev/null || true
    for _ in $(seq "$runs"); do
      start=$(date +%s%N)
      eval "${commands[$i]}" 2>/dev/null || true
      times+=($((($(date +%s%N) - start) / 1000)))
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    awk -v n="${names[$i]}" -v m="$median" -v r="$runs" \
      'BEGIN { printf "%-20s median %8.1f ms  (%d runs)\n", n, m / 1000, r }'
  done
fi
