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
runs=${2:-10}
build=$(cd "$build" && pwd)
zelcvw=$build/bin/ZELCVW
[[ -x $zelcvw ]] || { echo "no $zelcvw: build the ZELCVW target first" >&2; exit 1; }
if ! command -v hyperfine >/dev/null && [[ $(id -u) -eq 0 ]]; then
  apt-get update -qq >/dev/null && apt-get install -y -qq hyperfine >/dev/null || true
fi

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
if command -v hyperfine >/dev/null; then
  hyperfine -N --warmup 2 --runs "$runs" --export-json "$work/t.json" --output=null \
    "$zelcvw -L $big" "$zelcvw -P $big" 2>/dev/null | grep -E "Benchmark|Time" || true
  python3 - "$work/t.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(f"-P / -L: {r[1]['median'] / r[0]['median']:.2f}")
PY
fi
