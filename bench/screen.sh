#!/usr/bin/env bash
# The battle screen's figures: the median time to the standing screen over
# seven runs as a ratio to the 520 ms of sleeps that pace it, and the bytes
# sent to the terminal against the bytes of text the screen shows.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target screen_bench >/dev/null
export LANG=C.UTF-8
runs=()
for _ in 1 2 3 4 5 6 7; do
  runs+=("$(build/bench/bench/screen_bench gamedata 2>&1 >/tmp/screen_bench.out)")
done
printf '%s\n' "${runs[@]}" | sort -n | awk '
  { ms[NR] = $1; sent = $2; text = $3 }
  END {
    median = ms[int((NR + 1) / 2)]
    printf "standing screen: median %.1f ms over %d runs, %.3f of the 520 ms of sleeps\n", median, NR, median / 520
    printf "bytes to the terminal: %d for %d bytes of text shown (%.2f to 1)\n", sent, text, sent / text
  }'
