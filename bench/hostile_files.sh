#!/usr/bin/env bash
# The odd data files a player's folder can hold, each run on the built
# programs in parallel: its exit status, its line on standard error, its wall
# and CPU time (the 30 s of the start-up failure wait included for battle).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target battle field >/dev/null
bin=$PWD/build/bench
top=$(mktemp -d)
trap 'rm -rf "$top"' EXIT
run() {  # name, program, how to spoil the folder
  local dir=$top/$1
  mkdir -p "$dir" && cp gamedata/* "$dir"/
  (cd "$dir" && eval "$3" &&
    timeout 60 /usr/bin/time -f '%e %U %S' -o times.txt "$bin/$2" </dev/null >/dev/null 2>err.txt
    echo $? >status) || true
}
run zero battle 'ln -sf /dev/zero SwordCut.txt' &
run fifo battle 'rm Pawn_Status_Info.txt && mkfifo Pawn_Status_Info.txt' &
run folder battle 'rm Hero_Status_Info.txt && mkdir Hero_Status_Info.txt' &
# The field wants a terminal: script(1) gives it one.
mkdir -p "$top/map" && cp gamedata/* "$top/map"/ && rm "$top/map/field_map.txt" && mkdir "$top/map/field_map.txt"
(cd "$top/map" && /usr/bin/time -f '%e %U %S' -o times.txt \
  script -qec "'$bin/field' 2>err.txt; echo \$? >status" /dev/null >/dev/null </dev/null) &
wait
for name in zero fifo folder map; do
  dir=$top/$name
  read -r wall user sys < <(tail -n 1 "$dir/times.txt")
  printf '%-6s status %s, %.2f s wall, %.3f s CPU; stderr: %s\n' "$name" "$(cat "$dir/status")" \
    "$wall" "$(awk -v u="$user" -v s="$sys" 'BEGIN { print u + s }')" "$(sed "s|$top/||" "$dir/err.txt")"
done
