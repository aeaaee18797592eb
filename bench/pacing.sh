#!/usr/bin/env bash
# The animations against the sleeps that pace them, on an idle machine and
# again with every core busy (a busy loop per core at nice 19): the battle
# screen (bench/screen.sh, with its output on a file, and on a terminal that
# answers as most do), the wipes against their 570 ms and a pursuit wait
# against its 130 ms.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target screen_bench wipe_bench pursuit_bench battle \
  terminal_screen_bench >/dev/null
measure() {
  bash bench/screen.sh
  build/bench/bench/terminal_screen_bench "$PWD/build/bench/battle" "$PWD/gamedata" 11
  LANG=C.UTF-8 build/bench/bench/wipe_bench >/dev/null
  sleep 10 | build/bench/bench/pursuit_bench
}
echo "== idle"
measure
echo "== every core busy"
loops=()
for _ in $(seq 1 "$(nproc)"); do
  nice -n 19 sh -c 'while :; do :; done' &
  loops+=($!)
done
trap 'kill "${loops[@]}" 2>/dev/null' EXIT
measure
