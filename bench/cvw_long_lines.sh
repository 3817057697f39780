#!/usr/bin/env bash
# Times ZELCVW -M and -S on sources that once took time growing with the
# square of their size, each at its size and at twice its size, and prints
# the ratio of the two times: about 2 when the time grows in proportion to
# the input, about 4 when it grows with its square.
#
#   bench/cvw_long_lines.sh [build folder] [runs] [limit in seconds]
#
# A run that passes the limit (300 s unless given) is stopped and shown as
# "-"; its doubled source is not run.
#
# The sources:
#   calls     one line of 100,000 "f(" (each reference's comment was looked
#             for to the end of the line, each definition test to the end
#             of the file)
#   parens    80,000 lines "f(": parentheses left open at file level
#   comment   50,000 "f(" and a comment opened before 50,000 blanks
#   body      one function calling 50,000 different names on one line
#   defs      50,000 functions that call nothing (each map tree was chosen
#             by a look over all the functions not yet drawn)
#   routes    20,000 functions, each calling the next two: more routes
#             through the calls than can be walked one by one
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
runs=${2:-3}
limit=${3:-300}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
if [[ ! -x $zelcvw ]]; then
  echo "no $zelcvw: build the ZELCVW target first" >&2
  exit 1
fi

work=$(mktemp -d /tmp/zel_cvw_long.XXXXXX)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$zelcvw" "$runs" "$limit" <<'PY'
import os, subprocess, sys, threading, time
work, zelcvw, runs, limit = sys.argv[1], sys.argv[2], int(sys.argv[3]), float(sys.argv[4])
shapes = {
    "calls": lambda n: "f(" * n + "\n",
    "parens": lambda n: "f(\n" * n,
    "comment": lambda n: "f(" * n + "/*" + " " * n + "\n",
    "body": lambda n: "void m(void)\n{\n" + "".join(f"a{i}(" for i in range(n)) + "\n}\n",
    "defs": lambda n: "".join(f"void f{i}(void)\n{{\n}}\n" for i in range(n)),
    "routes": lambda n: "".join(f"void f{i}(void)\n{{\n  f{i + 1}(); f{i + 2}();\n}}\n"
                                for i in range(n)),
}
sizes = {"calls": 100000, "parens": 80000, "comment": 50000, "body": 50000, "defs": 50000,
         "routes": 20000}
def run(argv):
    # A blocking wait times the run to the exit; a timer stops one that
    # passes the limit.
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    timer = threading.Timer(limit, child.kill)
    timer.start()
    child.wait()
    timer.cancel()
    elapsed = time.perf_counter() - start
    return None if child.returncode < 0 else elapsed

def best_of(argv):
    best = None
    for _ in range(runs):
        t = run(argv)
        if t is None:
            return None
        best = t if best is None else min(best, t)
    return best

def shown(t):
    return f"{t:8.3f}" if t is not None else f"{'-':>8}"

print(f"{'source':8} {'mode':4} {'size':>8} {'time':>8} {'doubled':>8} {'ratio':>6}")
for name, make in shapes.items():
    n = sizes[name]
    paths = []
    for k in (1, 2):
        path = os.path.join(work, f"{name}{k}.c")
        with open(path, "w") as f:
            f.write(make(n * k))
        paths.append(path)
    for mode in ("-M", "-S"):
        once = best_of([zelcvw, mode, paths[0]])
        twice = best_of([zelcvw, mode, paths[1]]) if once is not None else None
        ratio = f"{twice / once:6.2f}" if once and twice is not None else f"{'-':>6}"
        print(f"{name:8} {mode:4} {n:8} {shown(once)} {shown(twice)} {ratio}", flush=True)
PY
