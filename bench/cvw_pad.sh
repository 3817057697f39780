#!/usr/bin/env bash
# Times ZELCVW -P against ZELCVW -L on the same large C file: the real
# example sources that Debian's -dev packages ship, concatenated until the
# file holds a few thousand functions (or the generated benchmark source
# when none are installed). Goal: -P within three times -L.
#
#   bench/cvw_pad.sh [build folder] [runs]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-20}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
[[ -x $zelcvw ]] || { echo "no $zelcvw: build the ZELCVW target first" >&2; exit 1; }

work=$(mktemp -d /tmp/zel_cvw_pad.XXXXXX)
trap 'rm -rf "$work"' EXIT
big=$work/big.c
real=()
# Sources whose analysis runs to the end (a macro that opens a brace it
# never closes makes one statement of the rest of its file: ZELCVW301).
for f in /usr/share/doc/*/examples/*.c; do
  [[ -e $f ]] || continue
  if ! "$zelcvw" -P "$f" 2>&1 >/dev/null | grep -q ZELCVW301; then real+=("$f"); fi
done
if ((${#real[@]})); then
  per=$(cat "${real[@]}" | grep -c '' || true)
  for ((i = 0; i < 12; i++)); do cat "${real[@]}" >>"$big"; done
else
  python3 "$here/bench/cvw_gen.py" "$big" 100000
fi
functions=$("$zelcvw" -P "$big" 2>/dev/null | grep -c '^PAD - ' || true)
echo "source: $(wc -l <"$big") lines, $functions charts"
# -L and -P run in turns, round after round, so that a slow spell of a
# shared machine falls on both alike; each round's ratio is taken within it.
python3 - "$runs" "$big" "$zelcvw" <<'PY'
import os, statistics, sys, time
runs, src, zelcvw = int(sys.argv[1]), sys.argv[2], sys.argv[3]
null = os.open(os.devnull, os.O_WRONLY)
def run(argv):
    start = time.perf_counter()
    pid = os.fork()
    if pid == 0:
        os.dup2(null, 1)
        os.dup2(null, 2)
        try:
            os.execv(argv[0], argv)
        finally:
            os._exit(127)
    os.waitpid(pid, 0)
    return time.perf_counter() - start
listing, charts = [zelcvw, "-L", src], [zelcvw, "-P", src]
run(listing)
run(charts)
tl, tp = [], []
for _ in range(runs):
    tl.append(run(listing))
    tp.append(run(charts))
for name, t in (("-L", tl), ("-P", tp)):
    print(f"{name}: median {statistics.median(t) * 1000:7.1f} ms, best {min(t) * 1000:7.1f} ms")
print(f"-P / -L: median of rounds {statistics.median(p / l for p, l in zip(tp, tl)):.2f},"
      f" best to best {min(tp) / min(tl):.2f}")
PY
