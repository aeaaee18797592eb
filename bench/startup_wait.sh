#!/usr/bin/env bash
# CPU time the battle program uses across the 30-second wait of the start-up
# failure stop (run in a folder without data files), measured from outside.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target battle >/dev/null
program=$PWD/build/bench/battle
empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
cd "$empty"
/usr/bin/time -f '%e %U %S %x' -o times.txt "$program" </dev/null >/dev/null || true
read -r wall user sys status < <(tail -n 1 times.txt)
awk -v w="$wall" -v u="$user" -v s="$sys" -v x="$status" 'BEGIN {
  printf "start-up failure: %.2f s wall, %.3f s CPU (user %.2f + system %.2f), exit status %d; %.2f of the 0.05 s goal\n", w, u + s, u, s, x, (u + s) / 0.05 }'
# The same with millisecond resolution: bash's own account of its children.
bash -c '"$1" </dev/null >/dev/null; status=$?; times | tail -n 1 | sed "s/^/children user, system: /"; echo "status $status"' _ "$program"
