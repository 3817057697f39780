#!/usr/bin/env bash
# Times ZELDIR -LS and ZELDIR -FS on a generated tree against ls -lR and
# tree -psD (whole process, output to /dev/null) and prints the medians.
#
#   bench/dir_bench.sh [build folder] [runs]
#
# ZEL_BENCH_PLAIN=1 times with a plain loop instead of hyperfine.
#
# The tree: 8 x 8 x 8 directories below the top (584 in all), 20 files in
# each and in the top, 11,700 files, names of mixed case and length, sizes 0 to 4 KiB.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-15}
zeldir=$build/bin/ZELDIR
if [[ ! -x $zeldir ]]; then
  echo "no $zeldir: build the ZELDIR target first" >&2
  exit 1
fi

# The peers come from Debian packages.
missing=()
command -v tree >/dev/null || missing+=(tree)
command -v hyperfine >/dev/null || missing+=(hyperfine)
if ((${#missing[@]})); then
  if [[ $(id -u) -eq 0 ]]; then
    apt-get update -qq >/dev/null && apt-get install -y -qq "${missing[@]}" >/dev/null || true
  fi
fi

work=$(mktemp -d /tmp/zel_dir_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
top=$work/tree
python3 - "$top" <<'PY'
import os, sys
top = sys.argv[1]
def fill(d, seed):
    os.makedirs(d, exist_ok=True)
    for i in range(20):
        name = ("File%02d_%d" % (i, seed)) + (".c" if i % 3 else ".Header.h")
        with open(os.path.join(d, name), "wb") as f:
            f.write(b"x" * ((seed * 37 + i * 211) % 4096))
fill(top, 0)
n = 1
for a in range(8):
    for b in range(8):
        for c in range(8):
            fill(os.path.join(top, "dir%d" % a, "Sub%d" % b, "leaf_%d" % c), n)
            n += 1
        fill(os.path.join(top, "dir%d" % a, "Sub%d" % b), n); n += 1
    fill(os.path.join(top, "dir%d" % a), n); n += 1
PY
echo "tree: $(find "$top" -type d | wc -l) directories, $(find "$top" -type f | wc -l) files"

names=("ZELDIR -LS" "ZELDIR -FS" "ls -lR" "tree -psD")
commands=("$zeldir -LS $top" "$zeldir -FS $top" "ls -lR $top" "tree -psD $top")

if [[ -z ${ZEL_BENCH_PLAIN:-} ]] && command -v hyperfine >/dev/null; then
  args=()
  for i in "${!names[@]}"; do
    command -v "${commands[$i]%% *}" >/dev/null || continue
    args+=(-n "${names[$i]}" "${commands[$i]}")
  done
  # ZELDIR ends with 18 (no more files) after a full listing.
  hyperfine --ignore-failure --warmup 2 --runs "$runs" --export-json "$work/times.json" "${args[@]}" >/dev/null
  python3 - "$work/times.json" <<'PY'
import json, sys
for r in json.load(open(sys.argv[1]))["results"]:
    print("%-12s median %7.1f ms  (min %7.1f, max %7.1f, %d runs)" % (
        r["command"], r["median"] * 1000, r["min"] * 1000, r["max"] * 1000, len(r["times"])))
PY
else
  # Without hyperfine: a plain loop, median of the wall-clock times.
  for i in "${!names[@]}"; do
    first=${commands[$i]%% *}
    command -v "$first" >/dev/null || continue
    times=()
    for _ in $(seq 2); do ${commands[$i]} >/dev/null 2>&1 || true; done
    for _ in $(seq "$runs"); do
      start=$(date +%s%N)
      ${commands[$i]} >/dev/null 2>&1 || true
      times+=($((($(date +%s%N) - start) / 1000)))
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
    awk -v n="${names[$i]}" -v m="$median" -v r="$runs" \
      'BEGIN { printf "%-12s median %7.1f ms  (%d runs)\n", n, m / 1000, r }'
  done
fi
