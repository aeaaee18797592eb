#!/usr/bin/env bash
# The field's battle with choices played with its keys in tmux, under an
# interactive bash: the marker moves with up and down, アイテム heals from the
# stock, the picture stands while the log runs under it, Ctrl-Z and fg and a
# resize in the middle of a choice draw the whole battle again. The hero has
# many hit points and a weak blow, so that the Pawn's battle lasts. With
# CAPTURE_OUT set, the pane in the battle's fourth round is written there.
# Arguments: the field program, the data folder.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
socket="battle_choice_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
# hit points 200, attack 3 (lines 3 and 4 of the hero's file)
LC_ALL=C sed -i '3s/.*/200/; 4s/.*/3/' "$work/Hero_Status_Info.txt"
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 24 -c "$work" \
  "env PS1='$ ' bash --norc --noprofile -i"
tmux -L "$socket" set-option -g window-size manual >/dev/null 2>&1
source "$(dirname "$0")/tmux_lib.sh"
fail=0
row() { capture | sed -n "$(($1 + 1))p"; }
wait_row() {  # ROW TEXT SECONDS: until the row holds the text
  for _ in $(seq 1 $(($3 * 20))); do
    [[ "$(row "$1")" == *"$2"* ]] && return 0
    sleep 0.05
  done
  echo "row $1 never held: $2"
  capture
  fail=1
  return 1
}
picture_stands() {  # WHEN: the battle's picture is whole above the log
  [[ "$(row 0)" == *"___Enemy View_________"* && "$(row 9)" == *"ポーン"* &&
    "$(row 12)" == "主人公 HP "* && "$(row 19)" == "上下キー : えらぶ"* ]] ||
    { echo "$1: the picture does not stand:"; capture; fail=1; }
}
wait_prompt
keys "'$program'" Enter
wait_for "上下キー : えらぶ" 30 || exit 1
wait_row 1 "／>たたかう<／" 5
keys Down
wait_row 4 "／>ぼうぎょ<／" 5
[[ "$(row 1)" == *"／ たたかう ／"* ]] || { echo "the marker stayed on たたかう"; fail=1; }
keys Down
wait_row 7 "／>アイテム<／" 5
keys Enter  # round 1: the Pawn struck first; the item heals it
wait_for "やくそうを使いました。HP が" 5 || fail=1
wait_row 12 "やくそう 2" 5
keys Up Up
wait_row 1 "／>たたかう<／" 5
keys Enter  # round 2
wait_for "相手に" 5 || fail=1
keys Enter  # round 3
for _ in $(seq 1 100); do
  [ "$(capture | grep -c '^相手に')" -ge 2 ] && break
  sleep 0.05
done
wait_row 19 "上下キー : えらぶ" 5
picture_stands "the fourth round"
[ -n "${CAPTURE_OUT:-}" ] && capture >"$CAPTURE_OUT"
# Ctrl-Z and fg in the middle of the choice: the battle comes back whole.
keys C-z
wait_for "Stopped" 10 || fail=1
keys "fg" Enter
wait_row 0 "Enemy View" 10
keys Down  # the first key after the continue: the picture again, the marker moved
wait_row 4 "／>ぼうぎょ<／" 5
picture_stands "after fg"
# A resize in the middle of the choice: larger, then back.
tmux -L "$socket" resize-window -x 100 -y 30
sleep 0.3
keys Up
wait_row 1 "／>たたかう<／" 5
picture_stands "after a resize"
tmux -L "$socket" resize-window -x 80 -y 24
sleep 0.3
# Enter until the battle ends: q at the offer of a new try, or the closing
# prompt, then q on the field.
for _ in $(seq 1 400); do
  screen=$(capture)
  if [[ "$screen" == *"q : やめる"* ]]; then
    keys q
    break
  elif [[ "$screen" == *"処理を続けるにはENTER"* ]]; then
    keys Enter
    wait_for "q / Esc" 20 || fail=1
    keys q
    break
  fi
  keys Enter
  sleep 0.1
done
# The shell's prompt again: fg's status is the program's.
wait_for "$ " 10 >/dev/null
sleep 0.3
keys "echo \$? > '$work/status'" Enter
for _ in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.1; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || { echo "status $(cat "$work/status" 2>/dev/null)"; fail=1; }
exit $fail
