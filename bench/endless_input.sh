#!/usr/bin/env bash
# Peak memory and time of ZELCMP -C and ZELCVW -L on endless input
# (/dev/zero and a pipe of empty lines): the store's size bound (just under
# 4 GiB) ends each run with the memory message. Goal: the message comes, and
# the peak stays at the bound (about 4.0 GiB resident), not above it.
#
#   bench/endless_input.sh [build folder]
set -euo pipefail

here=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$here/build}" && pwd)
for program in ZELCMP ZELCVW; do
  if [[ ! -x $build/bin/$program ]]; then
    echo "no $build/bin/$program: build the $program target first" >&2
    exit 1
  fi
done

work=$(mktemp -d /tmp/zel_endless_bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
printf 'int x;\n' >"$work/x.c"
cd "$work"

measure() {
  /usr/bin/time -f '%M %e' -o time.txt bash -c "$1" >/dev/null 2>err.txt || true
  # A non-zero exit puts a line of its own in front of the figures.
  read -r kbytes seconds < <(tail -n 1 time.txt)
  local message
  message=$(grep -o 'ZEL[A-Z]*003 : MEMORY ALLOCATE ERROR' err.txt || echo 'NO MEMORY MESSAGE')
  printf '%-40s peak %6.2f GiB  %6.2f s  %s\n' "$2" "$(awk -v k="$kbytes" 'BEGIN { print k / 1048576 }')" \
    "$seconds" "$message"
}

measure "'$build/bin/ZELCMP' -C /dev/zero x.c" "ZELCMP -C /dev/zero x.c"
measure "'$build/bin/ZELCMP' -C x.c <(yes '')" "ZELCMP -C x.c <(yes '')"
measure "'$build/bin/ZELCVW' -L /dev/zero" "ZELCVW -L /dev/zero"
measure "'$build/bin/ZELCVW' -L <(yes '')" "ZELCVW -L <(yes '')"
