#!/usr/bin/env bash
# Bytes on the wire, the game against ncurses drawing the same frames, per
# scene: the battle screen's slide-in, the field's wipes, the field's map.
# Both counted as the terminal gets them, after a pseudo-terminal ("game B";
# "game sent" is what the encoder wrote to it).
# ncurses and strace come from Debian's packages when they are missing
# (ncurses is the bench's alone: the game does not link it).
set -euo pipefail
cd "$(dirname "$0")/.."
need=()
[ -f /usr/include/ncursesw/curses.h ] || need+=(libncurses-dev)
command -v strace >/dev/null || need+=(strace)
if [ ${#need[@]} -gt 0 ]; then
  apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "${need[@]}"
fi
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target wire_bench >/dev/null
export LANG=C.UTF-8 LC_ALL=C.UTF-8 TERM=xterm-256color
# The game's side as on a terminal that shows an ambiguous-width character
# one cell wide, as ncurses counts it (the terminal says so when asked);
# with "unknown" as on one that does not say (the character padded to two
# cells either way).
ambiguous=${AMBIGUOUS:-narrow}
export AMBIGUOUS=$ambiguous
echo "ambiguous-width characters: $ambiguous"
printf '%-6s %7s %9s %10s %8s %10s %11s %6s %14s\n' scene frames "game B" "game sent" "game wr" \
  "ncurses B" "ncurses wr" ratio "encoder µs/fr"
for scene in slide wipes map; do
  line=$(strace -f -e trace=write -o build/bench/wire_$scene.strace \
    build/bench/bench/wire_bench gamedata "$scene" 2>/dev/null)
  # ncurses' writes to the terminal while it draws the frames.
  writes=$(awk '/ncurses-start/ { on = 1 } /ncurses-end/ { on = 0 } on && /write\(10,/ { n++ }
    END { print n + 0 }' build/bench/wire_$scene.strace)
  get() { sed -E "s/.* $1=([^ ]+).*/\1/" <<<"$line"; }
  printf '%-6s %7s %9s %10s %8s %10s %11s %6s %14s\n' "$scene" "$(get frames)" "$(get game_bytes)" \
    "$(get game_sent)" "$(get game_writes)" "$(get ncurses_bytes)" "$writes" "$(get ratio)" \
    "$(build/bench/bench/wire_bench gamedata "$scene" cpu | sed -E 's/.*=//')"
done
