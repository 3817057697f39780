#!/usr/bin/env bash
# ZELCVW -M and -S against GNU cflow on real C sources (the example programs
# that Debian's -dev packages ship, or the folder given): compares the direct
# calls each reports per function and times both.
#
#   bench/cvw_modules.sh [build folder] [source folder] [runs]
#
# Differences come from the viewer's rules: it sees calls through function
# pointers and macros that are written like calls (name followed by "("),
# keeps only the first call of a name per function, takes the last function
# of a name when several files define it, and cflow by default skips calls
# inside #if 0 and sees those made by macros it expands.
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
given=${2:-}
runs=${3:-10}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
[[ -x $zelcvw ]] || { echo "no $zelcvw: build the ZELCVW target first" >&2; exit 1; }

missing=()
command -v cflow >/dev/null || missing+=(cflow)
command -v hyperfine >/dev/null || missing+=(hyperfine)
if ((${#missing[@]})) && [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq >/dev/null && apt-get install -y -qq "${missing[@]}" >/dev/null || true
fi
command -v cflow >/dev/null || { echo "cflow is not installed" >&2; exit 1; }

work=$(mktemp -d /tmp/zel_cvw_modules.XXXXXX)
trap 'rm -rf "$work"' EXIT
src=$work/src
mkdir -p "$src"
if [[ -n $given ]]; then
  find "$given" -name '*.c' -exec cp {} "$src" \;
else
  for d in /usr/share/doc/nettle-dev/examples /usr/share/doc/zlib1g-dev/examples \
           /usr/share/doc/libpng-dev/examples /usr/share/doc/libxmlsec1-dev/examples; do
    [[ -d $d ]] || continue
    for f in "$d"/*.c "$d"/*.c.gz; do
      [[ -e $f ]] || continue
      base=$(basename "$f" .gz)
      # Names as the old system keeps them; a clash keeps the first.
      [[ -e $src/$base ]] && continue
      if [[ $f == *.gz ]]; then gunzip -c "$f" >"$src/$base"; else cp "$f" "$src/$base"; fi
    done
  done
fi
cd "$src"
files=(*.c)
echo "sources: ${#files[@]} files, $(cat "${files[@]}" | wc -l) lines"

"$zelcvw" -M "$src" >"$work/list.txt" 2>/dev/null
cflow -A -A --depth=2 --omit-arguments "${files[@]}" >"$work/cflow.txt" 2>/dev/null || true

python3 - "$work/list.txt" "$work/cflow.txt" <<'PY'
import re, sys
zel = set(); defs = set(); caller = None
for line in open(sys.argv[1], encoding="latin-1"):
    m = re.match(r"^  (\d{4})  (\S+)$", line.rstrip("\n"))
    if m:
        caller = m.group(2); defs.add(caller); continue
    m = re.match(r"^ {16}(\S+)", line)
    if m and caller:
        # Callee names are cut to 16 columns before "(file - number)".
        name = line[16:32].rstrip() if line[32:33] == "(" else m.group(1)
        zel.add((caller, name))
cfl = set(); cdefs = set(); caller = None
for line in open(sys.argv[2], encoding="latin-1"):
    m = re.match(r"^(\S+)\(\)", line)
    if m:
        caller = m.group(1); cdefs.add(caller); continue
    m = re.match(r"^    (\S+)\(\)", line)
    if m and caller:
        cfl.add((caller, m.group(1)))
# Compare over the functions both found defined.
both = defs & cdefs
z = {p for p in zel if p[0] in both}
c = {(a, b[:16]) for a, b in cfl if a in both}
print(f"functions: viewer {len(defs)}, cflow {len(cdefs)}, both {len(both)}")
print(f"direct calls of those: viewer {len(z)}, cflow {len(c)}, common {len(z & c)}")
only_z = sorted(z - c); only_c = sorted(c - z)
print(f"only the viewer: {len(only_z)}  e.g. {only_z[:8]}")
print(f"only cflow: {len(only_c)}  e.g. {only_c[:8]}")
PY

if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs "$runs" --output=null \
    "$zelcvw -M $src" "$zelcvw -S $src" "cflow -A -A --omit-arguments ${files[*]}" 2>/dev/null |
    grep -E "Benchmark|Time"
fi
