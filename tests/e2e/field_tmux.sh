#!/usr/bin/env bash
# The field program in a real terminal (tmux, 80 x 30, UTF-8).
# Arguments: the program, the shipped data folder, the case:
#   moves     the map stands after the wipes, arrow keys move the token by the walls
#   wipekeys  arrows pressed during the wipes leave the map and the token as they were
#   caught    with no key pressed the Pawn reaches the hero and the battle follows;
#             a sure victory rewrites the hero file with the new level and exp, and
#             the field comes back with the Knight; q then ends the program
#   savefails the same victory under a file size limit of 0: the screen says the
#             save failed, status 1, the old hero file kept and no new one left
#   defeat    a sure defeat leaves the hero file as it was; the field offers
#             to try again, and q there ends the program
#   ctrld     Ctrl-D at the battle's first choice ends the input: the battle
#             goes on to its sure victory, which is saved, and the program ends
#             at the closing prompt, status 0; the Knight never comes
#   ctrldmap  Ctrl-D on the map ends the field as q does: status 0, nothing saved
#   quit      q ends the program, status 0, the terminal back in its own mode
#   sigint    Ctrl-C while the keys are polled: the terminal back in its own mode
#   sigquit   Ctrl-\ likewise
# Whenever the field ends, the cursor stands at the start of a row below
# everything drawn.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="field_test_$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$data"/* "$work"/
case $case_name in
  moves | wipekeys) cp "$here"/data_far/* "$work"/ ;;  # an odd column: the Pawn never reaches the hero
  caught | savefails | ctrld) cp "$here"/data_strong/* "$work"/ ;;
  defeat) cp "$here"/data_weak/* "$work"/ ;;
esac
cp "$work/Hero_Status_Info.txt" "$work/hero_before"

# The program runs under a shell that reports its status and the terminal's
# mode afterwards.
# For savefails the program runs under a file size limit of 0, as on a full
# disk; the shell raises it again to note the status.
limit=""
[ "$case_name" = savefails ] && limit="ulimit -S -f 0;"
# The pane's bytes are recorded from before the program starts.
source "$here/tmux_lib.sh"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 -c "$work" \
  "$(recorded_start "$work/pane.rec") trap true INT QUIT; $limit '$program'; s=\$?; \
   ulimit -S -f unlimited; echo \$s > status; stty -a > mode; sleep 60"
record "$work/pane.rec"
wait_end() {
  for _ in $(seq 1 100); do
    [ -s "$work/mode" ] && return 0
    sleep 0.1
  done
  echo "the program did not end"
  return 1
}
own_mode() {  # echo and line buffering back on
  if grep -qE '(^| )-icanon|(^| )-echo( |$)' "$work/mode"; then
    echo "the terminal was left in raw mode:"
    cat "$work/mode"
    return 1
  fi
  grep -qE '(^| )icanon' "$work/mode" && grep -qE '(^| )echo( |$)' "$work/mode"
}
row() { capture | sed -n "$(($1 + 1))p"; }
wait_row() {  # a row that comes to begin with a text, within seconds; then what the row was
  for _ in $(seq 1 $(($3 * 20))); do
    [[ "$(row "$1")" == "$2"* ]] && return 0
    sleep 0.05
  done
  echo "row $1 never began with '$2': $(row "$1")"
  return 1
}
raw_mode_seen() {  # the pane's terminal in the program's key mode, within seconds
  local tty
  tty=$(tmux -L "$socket" display -p '#{pane_tty}')
  for _ in $(seq 1 $(($1 * 20))); do
    stty -a -F "$tty" | grep -qE '(^| )-icanon' && return 0
    sleep 0.05
  done
  echo "the keys were never polled"
  return 1
}
# Presses Enter until the program has ended, within seconds.
enter_until_end() {
  for _ in $(seq 1 $(($1 * 20))); do
    [ -s "$work/mode" ] && return 0
    keys Enter
    sleep 0.05
  done
  echo "the program did not end"
  return 1
}

# The map as it stands, the tokens at their start: they stand on open
# ground, so the picture without them is the map.
map_stands() {
  local expected seen
  expected=$(iconv -f CP932 -t UTF-8 "$work/field_map.txt" | sed 's/ *$//')
  seen=$(capture | head -n 19 | sed -E 's/ +(矢印キー : 移動|q \/ Esc  : 終了|相手 : .*|レベル : .*|HP : .*|経験値 : .*|やくそう : .*|わざ : .*|フレイム|大回転斬り|ヘルフレイム|絶対服従)$//; s/●/ /; s/兵/  /' | sed 's/ *$//')
  if [ "$(printf '%s\n' "$seen" | sed 's/ *$//')" != "$expected" ]; then
    echo "the map differs:"
    diff <(printf '%s\n' "$seen") <(printf '%s\n' "$expected")
    return 1
  fi
  [[ "$(row 2)" == "#   ●"* ]] || { echo "no token at its start: $(row 2)"; return 1; }
}

fail=0
if [ "$case_name" = wipekeys ]; then  # early in the wipes, which take 1.14 s
  wait_for "■" 10 || exit 1
  keys Down Right Down Right Down Right
fi
wait_for "q / Esc" 10 || exit 1
case $case_name in
  moves)
    map_stands || fail=1
    # Each blocked move is followed by one whose place shows whether the
    # block held: Up after the Lefts lands at column 2 of row 2 only if the
    # token stopped at column 2; Right after the Ups lands on row 1 only if
    # it stopped under the top wall.
    keys Down
    wait_row 3 "#   ●" 5 || { echo "Down did not move the token"; fail=1; }
    keys Left Left Left Up
    wait_row 2 "# ●" 5 || { echo "Left should stop at the wall"; fail=1; }
    keys Up Up Right
    wait_row 1 "#   ●" 5 || { echo "Up should stop under the top wall"; fail=1; }
    keys q
    wait_end || exit 1
    ;;
  wipekeys)
    map_stands || fail=1
    if capture | grep -qF '^['; then echo "an escape sequence was echoed"; fail=1; fi
    keys q
    wait_end || exit 1
    ;;
  savefails)
    wait_for "Enemy View" 60 || exit 1
    enter_until_end 10 || exit 1
    capture | grep -qF "冒険の記録を保存できませんでした（File too large）。" ||
      { echo "the failed save was not told:"; capture; fail=1; }
    cmp -s "$work/Hero_Status_Info.txt" "$work/hero_before" || { echo "the hero file changed"; fail=1; }
    if ls "$work"/Hero_Status_Info.txt.*new >/dev/null 2>&1; then echo "a new file was left behind"; fail=1; fi
    ;;
  caught)
    wait_for "Enemy View" 60 || exit 1
    # Enter strikes until the closing prompt's Enter brings the field back
    # with the Knight at its place (column 46 of row 4, left of the trees),
    # where it stands only until its first step: seen in the recording.
    knight="#$(printf '%45s' '')騎木木#"
    for _ in $(seq 1 200); do
      ever_began 4 "$knight" && break
      keys Enter
      sleep 0.05
    done
    wait_began 4 "$knight" 5 || { echo "the Knight never stood at its place"; fail=1; }
    keys q
    wait_end || exit 1
    level=$(iconv -f CP932 -t UTF-8 "$work/Hero_Status_Info.txt" | sed -n 12p)
    exp=$(iconv -f CP932 -t UTF-8 "$work/Hero_Status_Info.txt" | sed -n 11p)
    [ "$level" = 2 ] || { echo "saved level $level, expected 2"; fail=1; }
    [ "$exp" = 0 ] || { echo "saved exp $exp, expected 0 after the level-up"; fail=1; }
    position="$(iconv -f CP932 -t UTF-8 "$work/Hero_Status_Info.txt" | sed -n 31p) $(iconv -f CP932 -t UTF-8 "$work/Hero_Status_Info.txt" | sed -n 32p)"
    [ "$position" = "4 2" ] || { echo "the start position was not kept: $position"; fail=1; }
    ;;
  ctrld)
    wait_for "Enemy View" 60 || exit 1
    keys C-d
    wait_for "処理を続けるにはENTER" 30 || exit 1
    wait_end || exit 1
    level=$(iconv -f CP932 -t UTF-8 "$work/Hero_Status_Info.txt" | sed -n 12p)
    [ "$level" = 2 ] || { echo "saved level $level, expected 2 after the Pawn's victory"; fail=1; }
    # The last screen is the Pawn's battle: no later piece came.
    capture | grep -qF "ポーン" || { echo "the run went on after the end of the input:"; capture; fail=1; }
    own_mode || fail=1
    ;;
  defeat)
    wait_for "主人公の負けです。" 60 || exit 1
    wait_for "q : やめる" 20 || exit 1
    keys q
    wait_end || exit 1
    cmp -s "$work/Hero_Status_Info.txt" "$work/hero_before" || { echo "a defeat changed the hero file"; fail=1; }
    ;;
  ctrldmap)
    keys C-d
    wait_end || exit 1
    own_mode || fail=1
    cmp -s "$work/Hero_Status_Info.txt" "$work/hero_before" || { echo "Ctrl-D changed the hero file"; fail=1; }
    ;;
  quit)
    keys q
    wait_end || exit 1
    own_mode || fail=1
    cmp -s "$work/Hero_Status_Info.txt" "$work/hero_before" || { echo "q changed the hero file"; fail=1; }
    ;;
  sigint)
    raw_mode_seen 10 || exit 1
    keys C-c
    wait_end || exit 1
    [ "$(cat "$work/status")" = 130 ] || { echo "status $(cat "$work/status"), expected 130 (SIGINT)"; fail=1; }
    own_mode || fail=1
    ;;
  sigquit)
    raw_mode_seen 10 || exit 1
    keys 'C-\'
    wait_end || exit 1
    [ "$(cat "$work/status")" = 131 ] || { echo "status $(cat "$work/status"), expected 131 (SIGQUIT)"; fail=1; }
    own_mode || fail=1
    ;;
esac
case $case_name in
  sigint | sigquit) ;;
  savefails) [ "$(cat "$work/status")" = 1 ] || { echo "exit status $(cat "$work/status"), expected 1"; fail=1; } ;;
  *) [ "$(cat "$work/status")" = 0 ] || { echo "exit status $(cat "$work/status")"; fail=1; } ;;
esac
cursor=$(tmux -L "$socket" display -p '#{cursor_x} #{cursor_y}')
drawn=$(capture | grep -n '[^ ]' | tail -n 1 | cut -d: -f1)  # the lowest row drawn, from 1
if [ "${cursor% *}" != 0 ] || [ "${cursor#* }" -lt "${drawn:-0}" ]; then
  echo "the field left the cursor at column ${cursor% *} of row ${cursor#* }, not below row $((drawn - 1))"
  fail=1
fi
exit $fail
