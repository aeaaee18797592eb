#!/usr/bin/env bash
# The pacing of the animations under load, the game's running deadline side
# by side with a plain one (bench/pacing_plain.cpp: no stall rule, no bound
# on a pause). First the battle program's screen as a piped run shows it,
# from the first byte to the first message against the 520 ms of sleeps
# that pace it (bench/pacing_timer.cpp, the two builds taking turns, 15 runs
# each), in five conditions:
#   idle       the machine as it is
#   loaded     a busy loop on half the cores, at the programs' own priority
#   stress-ng  stress-ng --cpu on every core
#   nice 19    the programs at nice 19 (the timer at its own), the machine as it is
#   nice 19 under stress-ng, both at once
# Then, idle and with a busy loop per core at nice 19: the battle screen to a
# file (bench/screen.sh) and on a terminal that answers as most do, the wipes
# against their 570 ms and a pursuit wait against its 130 ms.
# With "table", only the first part.
set -euo pipefail
cd "$(dirname "$0")/.."
command -v stress-ng >/dev/null || {
  echo "pacing.sh needs stress-ng: apt-get install stress-ng" >&2
  exit 1
}
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target screen_bench wipe_bench pursuit_bench battle \
  battle_plain_deadline pacing_timer terminal_screen_bench >/dev/null
runs=15
timer() {
  build/bench/bench/pacing_timer "$@" "$PWD/gamedata" $runs 520 game="$PWD/build/bench/battle" \
    plain="$PWD/build/bench/bench/battle_plain_deadline"
}
loops=()
stop_load() {
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null || true
  wait 2>/dev/null || true
  loops=()
}
trap stop_load EXIT
load_now() { cut -d' ' -f1 /proc/loadavg; }

echo "== the battle screen piped, first byte to first message (load average $(load_now))"
echo "idle:"
timer
echo "loaded ($(($(nproc) / 2)) busy loops):"
for _ in $(seq 1 $(($(nproc) / 2))); do
  sh -c 'while :; do :; done' &
  loops+=($!)
done
sleep 1
timer
stop_load
echo "nice 19:"
timer -n 19
echo "stress-ng --cpu $(nproc):"
stress-ng --cpu "$(nproc)" --quiet &
loops+=($!)
sleep 1
timer
echo "nice 19 under stress-ng --cpu $(nproc):"
timer -n 19
stop_load
[ "${1:-}" = table ] && exit 0

measure() {
  bash bench/screen.sh
  build/bench/bench/terminal_screen_bench "$PWD/build/bench/battle" "$PWD/gamedata" 11
  LANG=C.UTF-8 build/bench/bench/wipe_bench >/dev/null
  sleep 10 | build/bench/bench/pursuit_bench
}
echo "== idle"
measure
echo "== every core busy"
for _ in $(seq 1 "$(nproc)"); do
  nice -n 19 sh -c 'while :; do :; done' &
  loops+=($!)
done
measure
