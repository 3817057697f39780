#!/usr/bin/env bash
# Times ZELCVW -L on a generated C file of about 250,000 lines against
# cat -n and pr -n on the same file (output to /dev/null) and prints the
# ratio to cat -n. Goal: within four times cat -n.
#
#   bench/cvw_listing.sh [build folder] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-30}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
if [[ ! -x $zelcvw ]]; then
  echo "no $zelcvw: build the ZELCVW target first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/zel_cvw_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/big.c
python3 "$here/bench/cvw_gen.py" "$src" 250000

echo "source: $(wc -l <"$src") lines, $(wc -c <"$src") bytes"
# The three commands run in turns, round after round, so that a slow spell
# of a shared machine falls on all of them alike; each round's ratio to
# cat -n is taken within the round.
python3 - "$runs" "$src" "$zelcvw" <<'PY'
import os, statistics, sys, time
runs, src, zelcvw = int(sys.argv[1]), sys.argv[2], sys.argv[3]
commands = [("cat -n", ["cat", "-n", src]), ("pr -n", ["pr", "-n", "-t", src]),
            ("ZELCVW -L", [zelcvw, "-L", src])]
null = os.open(os.devnull, os.O_WRONLY)
def run(argv):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(null, 1)
        os.dup2(null, 2)
        try:
            os.execvp(argv[0], argv)
        finally:
            os._exit(127)
    os.waitpid(pid, 0)
    return time.perf_counter() - start
for _, argv in commands:  # warm-up
    run(argv)
times = {name: [] for name, _ in commands}
for _ in range(runs):
    for name, argv in commands:
        times[name].append(run(argv))
cat = times["cat -n"]
for name, _ in commands:
    t = times[name]
    ratio = statistics.median(x / c for x, c in zip(t, cat))
    print(f"{name:>10}: median {statistics.median(t) * 1000:7.1f} ms, best {min(t) * 1000:7.1f} ms;"
          f" x cat -n: median of rounds {ratio:5.2f}, best to best {min(t) / min(cat):5.2f}")
PY
