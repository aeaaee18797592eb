#!/usr/bin/env bash
# The Windows build's pacing under wine, the game's running deadline side by
# side with a plain one (bench/pacing_plain.cpp): battle.exe and
# battle_plain_deadline.exe on the shipped data with their output on a pipe,
# taking turns, eleven runs each, the time from the first byte of the battle
# screen to the first battle message (bench/windows_screen_timer.cpp)
# against the 520 ms of sleeps that pace the screen. With "busy", every core
# runs a busy loop at nice 19 meanwhile; with "stress", stress-ng --cpu on
# every core.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DGAME_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)" --target battle battle_plain_deadline \
  windows_screen_timer >/dev/null
export WINEPREFIX=$PWD/build/wineprefix WINEDEBUG=-all
[ -d "$WINEPREFIX" ] || { wineboot -i >/dev/null 2>&1 || true; }
wineserver -w
wineserver -p
work=$(mktemp -d)
loops=()
cleanup() {
  [ ${#loops[@]} -eq 0 ] || kill "${loops[@]}" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
cp gamedata/* "$work"/
case "${1:-}" in
  busy)
    for _ in $(seq 1 "$(nproc)"); do
      nice -n 19 sh -c 'while :; do :; done' &
      loops+=($!)
    done
    ;;
  stress)
    stress-ng --cpu "$(nproc)" --quiet &
    loops+=($!)
    ;;
esac
timer=$(realpath build/windows/bench/windows_screen_timer.exe)
battle=$(realpath build/windows/battle.exe)
plain=$(realpath build/windows/bench/battle_plain_deadline.exe)
# To a file: wine's own services would hold a pipe open after the timer ends.
(cd "$work" && wine "$timer" 11 "$battle" "$plain" >times.txt)
for column in 1 2; do
  name=$([ $column = 1 ] && echo battle.exe || echo "plain deadline")
  tr -d '\r' <"$work/times.txt" | cut -d' ' -f$column | sort -n | awk -v name="$name" '
    { ms[NR] = $1 }
    END {
      median = ms[int((NR + 1) / 2)]
      printf "under wine, %s: first byte of the screen to the first message: median %.1f ms over %d runs (%.1f to %.1f), %.4f of the 520 ms of sleeps\n", name, median, NR, ms[1], ms[NR], median / 520
    }'
done
