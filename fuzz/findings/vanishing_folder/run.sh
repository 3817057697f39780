#!/bin/sh
# Builds the probe against the normal build (build/) and runs each program
# over a small tree while the folder search fails with code 3 (path not
# found) from its (N+1)-th call on: a folder that vanishes during the walk.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../../.." && pwd)
b=$root/build
work=$(mktemp -d)
cd "$work"
g++ -std=c++20 -I"$root" -DZEL_REAL_MODE=1 "$here/probe.cpp" -o probe \
  "$b/dir/libdir_lib_r.a" "$b/flc/libflc_lib_r.a" "$b/cmp/libcmp_lib_r.a" \
  "$b/dirscan/libzel_dirscan_static.a" "$b/platform/libzel_platform.a" \
  "$b/platform/CMakeFiles/zel_mode_real.dir/machine_mode_real.cpp.o" -lncursesw -ltinfo -ldl
for program in dir cmp flc; do
  for n in 1 2; do
    rm -rf T1 T2
    echo "=== $program, search fails from call $((n + 1)) on"
    ./probe "$program" "$n" 2>&1 | cat -v
  done
done
rm -rf "$work"
