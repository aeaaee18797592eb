#!/usr/bin/env bash
# The game unpacked into a folder of its own and started from another: a
# file that is not in the working folder is found beside the program, one
# that is there comes first, and the hero is saved where its file was read.
# Arguments: the battle program, the field program, the shipped data folder,
# the strong hero's data folder; the installed data folder the programs
# were built with, if any.
set -u
# faketime preloads its library; a sanitized build must not mind that its
# runtime comes after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
source "$(dirname "$0")/fixed_clock.sh"
battle=$(realpath "$1")
field=$(realpath "$2")
data=$(realpath "$3")
strong=$(realpath "$4")
installed=${5:-}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(realpath "$(mktemp -d)")
export XDG_DATA_HOME="$work/player"
socket="any_folder_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
mkdir -p "$work/game" "$work/elsewhere"
cp "$battle" "$field" "$work/game/"
cp "$data"/* "$work/game/"
fail=0
enters() { printf '\n%.0s' $(seq 1 40); }

# A piped battle at a fixed clock: the same bytes from the game's folder and
# from another one.
(cd "$work/game" && enters | at_fixed_clock ./battle >"$work/inside.txt" 2>&1)
(cd "$work/elsewhere" && enters | at_fixed_clock ../game/battle >"$work/outside.txt" 2>&1)
cmp -s "$work/inside.txt" "$work/outside.txt" ||
  { echo "started from another folder, the battle differs"; fail=1; }
grep -q '処理を続けるにはENTER' "$work/outside.txt" || { echo "no battle from another folder"; fail=1; }

# A file in the working folder comes first.
printf 'ルーク\n1\n城\n0\n1\n30000\n1\n4\n3\n3\n6\n0\n40\n10\n' | iconv -f UTF-8 -t CP932 \
  >"$work/elsewhere/Pawn_Status_Info.txt"
(cd "$work/elsewhere" && enters | ../game/battle >"$work/first.txt" 2>&1)
grep -q '敵 ルーク の攻撃' "$work/first.txt" || { echo "the working folder's file was not the one used"; fail=1; }
rm "$work/elsewhere/Pawn_Status_Info.txt"

# A file in none of the folders: the line names each.
mv "$work/game/SwordCut.txt" "$work/SwordCut.txt"
(cd "$work/elsewhere" && timeout 5 ../game/battle </dev/null >/dev/null 2>"$work/err.txt")
folders="$work/elsewhere, $work/player/chess-battle"
if [ -n "$installed" ]; then folders="$folders, $work/game nor in $installed"; else folders="$folders nor in $work/game"; fi
[ "$(cat "$work/err.txt")" = "cannot read SwordCut.txt in $folders: No such file or directory" ] ||
  { echo "the start-up failure says:"; cat "$work/err.txt"; fail=1; }
mv "$work/SwordCut.txt" "$work/game/SwordCut.txt"

# The field from another folder, a hero that wins at once: its file beside
# the program is saved, and nothing is written where the program was started.
cp "$strong/Hero_Status_Info.txt" "$work/game/Hero_Status_Info.txt"
cp "$work/game/Hero_Status_Info.txt" "$work/hero_before"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 -c "$work/elsewhere" \
  "../game/field; echo \$? > ../status; sleep 60"
for _ in $(seq 1 300); do
  tmux -L "$socket" capture-pane -p | grep -qF '処理を続けるにはENTER' && break
  sleep 0.1
done
tmux -L "$socket" send-keys q  # the next piece comes; q ends the field
for _ in $(seq 1 50); do
  tmux -L "$socket" send-keys Enter
  [ -s "$work/status" ] && break
  tmux -L "$socket" send-keys q
  sleep 0.2
done
[ -s "$work/status" ] || { echo "the field did not end"; fail=1; }
if cmp -s "$work/game/Hero_Status_Info.txt" "$work/hero_before"; then
  echo "the victory was not saved beside the program"
  fail=1
fi
[ -z "$(ls -A "$work/elsewhere")" ] || { echo "written where it was started: $(ls -A "$work/elsewhere")"; fail=1; }
exit $fail
