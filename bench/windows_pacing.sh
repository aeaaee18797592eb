#!/usr/bin/env bash
# The Windows build's pacing under wine: battle.exe on the shipped data with
# its output on a pipe, eleven runs, the time from the first byte of the
# battle screen to the first battle message (bench/windows_screen_timer.cpp)
# against the 520 ms of sleeps that pace the screen. With "busy", every core
# runs a busy loop at nice 19 meanwhile.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake -DGAME_WERROR=ON \
  -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/windows -j "$(nproc)" --target battle windows_screen_timer >/dev/null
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
if [ "${1:-}" = busy ]; then
  for _ in $(seq 1 "$(nproc)"); do
    nice -n 19 sh -c 'while :; do :; done' &
    loops+=($!)
  done
fi
timer=$(realpath build/windows/bench/windows_screen_timer.exe)
battle=$(realpath build/windows/battle.exe)
# To a file: wine's own services would hold a pipe open after the timer ends.
(cd "$work" && wine "$timer" "$battle" 11 >times.txt)
tr -d '\r' <"$work/times.txt" | sort -n | awk '
  { ms[NR] = $1 }
  END {
    median = ms[int((NR + 1) / 2)]
    printf "under wine, first byte of the screen to the first message: median %.1f ms over %d runs (%.1f to %.1f), %.4f of the 520 ms of sleeps\n", median, NR, ms[1], ms[NR], median / 520
  }'
