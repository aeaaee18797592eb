#!/usr/bin/env bash
# The battle screen's figures: the median time to the standing screen over
# eleven runs as a ratio to the 520 ms of sleeps that pace it, the write
# calls and bytes that draw it, against the bytes of text the screen shows.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target screen_bench >/dev/null
export LANG=C.UTF-8
runs=()
for _ in $(seq 1 11); do
  runs+=("$(build/bench/bench/screen_bench gamedata 2>&1 >/tmp/screen_bench.out)")
done
printf '%s\n' "${runs[@]}" | sort -n | awk '
  { ms[NR] = $1; sent = $2; text = $3 }
  END {
    median = ms[int((NR + 1) / 2)]
    printf "standing screen: median %.1f ms over %d runs, %.4f of the 520 ms of sleeps\n", median, NR, median / 520
    printf "bytes to the terminal: %d for %d bytes of text shown (%.2f to 1)\n", sent, text, sent / text
  }'
if command -v strace >/dev/null; then
  strace -f -c -e trace=write -o /tmp/screen_bench.strace build/bench/bench/screen_bench gamedata \
    >/tmp/screen_bench.out 2>/dev/null
  awk '$NF == "write" { print "write calls to draw it: " $4 }' /tmp/screen_bench.strace
fi
