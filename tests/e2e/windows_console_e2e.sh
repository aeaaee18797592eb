#!/usr/bin/env bash
# The Windows programs at a console as a player meets them, under wine in
# tmux: the console driver (tests/e2e/console_driver.cpp) presses keys,
# resizes the console and reads its cells back. Arguments: the Windows build
# folder (battle.exe, field.exe, tests/console_driver.exe), the shipped data
# folder, and optionally the cases to run (all when none is named).
# WINEPREFIX names a prefix that is made already, with its wineserver
# running. The cases:
#   keys     in the field, keys without a character (Page Down, Page Up, Home,
#            End, Insert, Delete) neither move the hero nor end the field;
#            the arrows move it; q ends it, exit code 0
#   resize   the field made 60 x 15: the request; 70 x 15: the request with
#            the new size; 100 x 30: the whole field again. The battle
#            started in 60 x 10: the request until the console is made
#            larger, then the screen slides in, the cursor hidden while it
#            draws and shown for the line the player types
#   thereandback  the field made 60 x 15 and at once 100 x 30 again, between
#            two of its looks at the size: the whole field again
#   lastrow  the field in a console of exactly 80 x 20, then q: the shell
#            goes on on the last row, below the map
#   flush    a key held down while the battle's size request polls keys,
#            which the polling does not see: dropped when the polling ends,
#            it is not on the battle's first line
#   typedctrlc  at the closing prompt "abc" typed without Enter, then Ctrl-C:
#            the shell goes on on a row of its own below it
#   offmap   a hero file whose place lies outside the console's buffer: the
#            hero on the map's start cell, the line that says so, nothing
#            after the hint's last line
#   typeahead six Enters and "echo SPILLED" typed while the battle screen
#            slides in, at the command prompt: the battle takes what it
#            needs, and nothing of the rest reaches the prompt
#   ctrlc    Ctrl-C in the field while the keys are polled (the cursor
#            hidden): exit code 0xC000013A, the cursor shown at the start of
#            a row below the map, the map as it was
#   save     a victory in the field with the hero file a link to a file in
#            another folder and a read-only leftover beside it: the linked
#            file is the one rewritten and the link stays; with the hero file
#            read-only, the save fails with "Permission denied", exit code 1,
#            the file as it was and nothing new left
#   folder   the start-up failure in a folder with a Japanese name: its line
#            on the console names the folder as it is
# Wine's console gives a full-width character one cell: the columns after
# one on a row are wine's, and the checks read rows as texts. Every check
# waits on what it looks for, with budgets meant for a loaded machine; no
# check sleeps for a fixed time and hopes.
set -u
build=$(realpath "$1")
data=$(realpath "$2")
shift 2
cases=${*:-keys resize thereandback lastrow flush typeahead ctrlc typedctrlc save offmap folder menu}
here=$(cd "$(dirname "$0")" && pwd)
driver=$build/tests/console_driver.exe
battle=$build/battle.exe
field=$build/field.exe
export WINEDEBUG=-all LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="windows_console_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail=0

drive() { wine "$driver" "$@"; }
# play NAME DATA...: a fresh folder with the shipped data and the overrides.
play() {
  local dir=$work/$1
  shift
  mkdir "$dir" && cp "$data"/* "$dir"/
  for extra in "$@"; do cp "$here/$extra"/* "$dir"/; done
  echo "$dir"
}
# start DIR COLUMNS ROWS COMMAND: COMMAND in a new tmux window of that size,
# once the programs of the case before have ended (the driver finds a
# program by its name).
start() {
  tmux -L "$socket" kill-server 2>/dev/null
  for program in field.exe battle.exe cmd.exe; do
    wine "$driver" gone "$program" 60 || echo "$CASE: $program of the case before still runs"
  done
  tmux -L "$socket" -f /dev/null new-session -d -x "$2" -y "$3" -c "$1" "$4; sleep 600"
}
# run_in_tmux DIR COLUMNS ROWS PROGRAM: the program started from the driver,
# which notes its exit code in DIR/code, and the console as the program
# left it in DIR/code.cursor and DIR/code.screen (read from the console
# itself: what wine draws of it in the pane may come a moment later).
run_in_tmux() { start "$1" "$2" "$3" "wine '$driver' run code 'Z:$4'"; }
# exit_code DIR SECONDS: the exit code once the program has ended.
exit_code() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ -s "$1/code" ] && break
    sleep 0.1 # a poll until the file is written; the budget is the SECONDS
  done
  if [ -s "$1/code" ]; then tr -d "\r\n" <"$1/code"; else echo "none: still running"; fi
}
# expect WHAT SEEN WANTED: WANTED is a pattern ([[ == ]]) SEEN must match.
expect() {
  # shellcheck disable=SC2053
  [[ "$2" == $3 ]] && return 0
  echo "$CASE: $1: '$2', expected '$3'"
  fail=1
}
wall=$(printf '%*s' 53 '' | tr ' ' '#')
# pursuing PROGRAM ROW: the field stands and its pursuit has begun (its keys
# are read from now on): the piece on ROW has taken a step.
pursuing() {
  drive "$1" wait "q / Esc" 60 waitchange "$2" 30 >/dev/null ||
    expect "the field's pursuit" "not begun" "begun"
}

case_keys() {
  CASE=keys
  dir=$(play keys data_far)
  run_in_tmux "$dir" 100 30 "$field"
  pursuing field.exe 10
  # A key with no character reaches _getch under wine only with a character
  # key after it: a space, which does nothing in the field.
  expect "Down" "$(drive field.exe key down key space waitrow 3 "#   ●" 30 row 3)" "#   ●*"
  # Then the keys without a character and Up: once the hero stands one row
  # up, every key before Up was read, and none moved it or ended the field.
  expect "Page Down and the other keys without a character, then Up" \
    "$(drive field.exe key pagedown key space key pageup key space key home key space \
      key end key space key insert key space key delete key space key up key space \
      waitrow 2 "#   ●" 30 row 2)" "#   ●*"
  [ ! -s "$dir/code" ] || expect "the field after Page Down" "ended with $(exit_code "$dir" 1)" "running"
  drive field.exe key q
  expect "exit code after q" "$(exit_code "$dir" 60)" 0x00000000
}

case_resize() {
  CASE=resize
  dir=$(play resize data_far)
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "q / Esc" 60 >/dev/null || fail=1
  drive field.exe size 60 15 wait "画面を 80x20 以上に（今 60x15）q で終了" 30 ||
    expect "shrunk to 60 x 15" "no request" "the request"
  drive field.exe size 70 15 wait "画面を 80x20 以上に（今 70x15）q で終了" 30 ||
    expect "widened to 70 x 15" "the old request" "the request with the new size"
  # The map is drawn before the hint: once the hint stands, the map does.
  expect "the map's top row after growing again" \
    "$(drive field.exe size 100 30 wait "q / Esc" 30 row 0)" "$wall"
  expect "the map's last row" "$(drive field.exe row 18)" "$wall"
  drive field.exe key q
  expect "the field's exit code after q" "$(exit_code "$dir" 60)" 0x00000000
  dir=$(play resize_battle data_strong)
  run_in_tmux "$dir" 60 10 "$battle"
  drive battle.exe wait "画面を 80x17 以上に（今 60x10）q で終了" 60 ||
    expect "the battle started in 60 x 10" "no request" "the request"
  drive battle.exe size 100 30 seecursor hidden "＿" 30 >/dev/null ||
    expect "the cursor while the screen slides in" "not seen hidden" "hidden"
  drive battle.exe waitcursor shown 30 >/dev/null ||
    expect "the cursor at the line input" "not seen shown" "shown"
  drive battle.exe wait "Enemy View" 30 key enter wait "処理を続けるにはENTER" 30 key enter >/dev/null
  expect "the battle's exit code" "$(exit_code "$dir" 60)" 0x00000000
}

case_thereandback() {
  CASE=thereandback
  dir=$(play thereandback data_far)
  run_in_tmux "$dir" 100 30 "$field"
  pursuing field.exe 10
  before=$(drive field.exe row 16 row 17 row 6)
  # Both sizes in one go, well inside the 10 ms between two looks at the
  # size: wine's console cuts the rows and columns off and gives them back
  # blank, so only a repaint brings the map's last rows back.
  drive field.exe size 60 15 size 100 30 waitrow 18 "$wall" 30 >/dev/null ||
    expect "the map's last row after 60 x 15 and back" "$(drive field.exe row 18)" "$wall"
  expect "the map's rows 16 and 17 and the hint's HP" "$(drive field.exe row 16 row 17 row 6)" "$before"
  drive field.exe key q
  expect "the field's exit code after q" "$(exit_code "$dir" 60)" 0x00000000
}

case_lastrow() {
  CASE=lastrow
  dir=$(play lastrow data_far)
  run_in_tmux "$dir" 80 20 "$field"
  pursuing field.exe 10
  drive field.exe key q
  expect "the field's exit code after q" "$(exit_code "$dir" 60)" 0x00000000
  # The shell goes on at the start of the last row, right below the map.
  expect "the cursor after q" "$(cat "$dir/code.cursor")" "0 19 shown"
  expect "the row above it" "$(sed -n 19p "$dir/code.screen")" "$wall"
}

case_flush() {
  CASE=flush
  dir=$(play flush data_strong)
  run_in_tmux "$dir" 60 10 "$battle"
  # Held while the request stands, the key stays the last event in the
  # console's input (the resize puts none behind it), which wine's key
  # polling passes over: it waits there when the polling ends.
  drive battle.exe wait "画面を 80x17 以上に（今 60x10）q で終了" 60 nosizeevents hold Z \
    size 100 30 >/dev/null || expect "the battle's size request" "not seen" "seen"
  drive battle.exe wait "Enemy View" 60 waitcursor shown 30 type "@@@" wait "@@@" 30 >/dev/null ||
    expect "the battle's first line" "not reached" "typed on"
  line=$(drive battle.exe screen | grep -F "@@@")
  expect "the battle's first line after the request" "$line" "*[^Z]@@@*"
  drive battle.exe key ctrl-c
  expect "exit code after Ctrl-C" "$(exit_code "$dir" 60)" 0xC000013A
}

case_typeahead() {
  CASE=typeahead
  dir=$(play typeahead data_strong)
  start "$dir" 100 40 "wine cmd"
  drive cmd.exe wait ">" 60 type "Z:$battle" key enter wait "＿" 60 \
    key enter key enter key enter key enter key enter key enter type "echo SPILLED" key enter \
    wait "処理を続けるにはENTER" 30 >/dev/null || fail=1
  # The battle has ended (its way out dropped what was typed ahead) before
  # the prompt is typed on.
  wine "$driver" gone battle.exe 60 || fail=1
  drive cmd.exe type "set /a 6*7" key enter wait 42 30 >/dev/null || fail=1
  screen=$(drive cmd.exe screen)
  if printf '%s\n' "$screen" | grep -qxF SPILLED || printf '%s\n' "$screen" | grep -qF "echo SPILLED"; then
    echo "$CASE: what was typed ahead reached the command prompt:"
    printf '%s\n' "$screen" | grep -v '^$'
    fail=1
  fi
}

case_ctrlc() {
  CASE=ctrlc
  dir=$(play ctrlc data_far)
  run_in_tmux "$dir" 100 30 "$field"
  pursuing field.exe 10
  expect "the cursor while the Pawn pursues" "$(drive field.exe cursor)" "* hidden"
  map_row_11=$(drive field.exe row 11)
  drive field.exe key ctrl-c
  expect "exit code after Ctrl-C" "$(exit_code "$dir" 60)" 0xC000013A
  # Shown, at the start of the row below the map's last (row 18).
  expect "the cursor after Ctrl-C" "$(cat "$dir/code.cursor")" "0 19 shown"
  expect "the map's row 11 after Ctrl-C" "$(sed -n 12p "$dir/code.screen")" "$map_row_11"
}

case_typedctrlc() {
  CASE=typedctrlc
  dir=$(play typedctrlc data_strong)
  run_in_tmux "$dir" 100 30 "$battle"
  drive battle.exe wait "Enemy View" 60 waitcursor shown 30 key enter \
    wait "処理を続けるにはENTER" 30 type abc wait abc 30 key ctrl-c >/dev/null || fail=1
  expect "exit code after Ctrl-C" "$(exit_code "$dir" 60)" 0xC000013A
  # The row of "abc" is line N of the screen, row N - 1: the cursor at the
  # start of row N, the one below it.
  typed=$(grep -n "^abc" "$dir/code.screen" | head -n 1 | cut -d: -f1)
  expect "the cursor after Ctrl-C" "$(cat "$dir/code.cursor")" "0 ${typed:-none} shown"
}

case_save() {
  CASE=save
  dir=$(play save data_strong)
  mkdir "$dir/saves"
  mv "$dir/Hero_Status_Info.txt" "$dir/saves/hero.txt"
  ln -s saves/hero.txt "$dir/Hero_Status_Info.txt"
  echo "left over" >"$dir/Hero_Status_Info.txt.new"
  chmod 444 "$dir/Hero_Status_Info.txt.new"
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "Enemy View" 60 key enter wait "処理を続けるにはENTER" 30 key enter >/dev/null
  # The field comes back with the next piece; q ends it.
  drive field.exe wait "q / Esc" 60 key q >/dev/null || expect "after the victory" "no field" "the field again"
  expect "exit code after a victory and q" "$(exit_code "$dir" 60)" 0x00000000
  [ -L "$dir/Hero_Status_Info.txt" ] || expect "the hero file" "no longer a link" "the link"
  expect "the level saved in the linked file" \
    "$(iconv -f CP932 -t UTF-8 "$dir/saves/hero.txt" | sed -n 12p)" 2
  expect "what is left beside the files" "$(cd "$dir" && ls ./*.new saves/*.new 2>/dev/null | tr '\n' ' ')" \
    "./Hero_Status_Info.txt.new "
  dir=$(play save_readonly data_strong)
  chmod 444 "$dir/Hero_Status_Info.txt"
  cp "$dir/Hero_Status_Info.txt" "$dir/hero_before"
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "Enemy View" 60 key enter wait "処理を続けるにはENTER" 30 >/dev/null
  drive field.exe wait "冒険の記録を保存できませんでした（Permission denied）。" 30 key enter >/dev/null ||
    expect "a read-only hero file" "no word of the failed save" "the failure told"
  expect "exit code after a save that failed" "$(exit_code "$dir" 60)" 0x00000001
  cmp -s "$dir/Hero_Status_Info.txt" "$dir/hero_before" || expect "the read-only file" "changed" "as it was"
  expect "new files left" "$(cd "$dir" && ls ./*.new 2>/dev/null)" ""
}

# The battle's marker moved by the arrow keys (each followed by a space,
# which does nothing there, as in case_keys) and a command chosen by Enter.
case_menu() {
  CASE=menu
  dir=$(play menu data_strong)
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "上下キー : えらぶ" 60 >/dev/null || expect "the battle" "no choice" "a choice"
  # A row read back shows each wide character's second cell as a blank:
  # "／ >た た か う <" for the marked box.
  expect "the marker on たたかう at the start" "$(drive field.exe row 1)" "*／ >*<*"
  expect "Down moves it to ぼうぎょ" "$(drive field.exe key down key space waitrow 4 "     ／ >" 30 row 4)" \
    "*／ >*<*"
  expect "and off たたかう" "$(drive field.exe row 1)" "*／  *"
  # What each choice did shows where the marker was too: Down and Enter use
  # an item (two left), two Ups and Enter strike the Pawn's one blow.
  drive field.exe key down key space key enter wait "やくそう 2" 30 >/dev/null ||
    expect "Down, Enter" "no item used" "an item used, two left"
  drive field.exe key up key space key up key space key enter wait "処理を続けるにはENTER" 30 \
    key enter wait "q / Esc" 60 key q >/dev/null ||
    expect "Up, Up, Enter: the blow and the victory" "no victory" "the field again"
  expect "exit code after the battle and q" "$(exit_code "$dir" 60)" 0x00000000
}

case_offmap() {
  CASE=offmap
  dir=$(play offmap)
  # The place, the file's last two lines, far outside a console of 100 x 30.
  { head -n 30 "$data/Hero_Status_Info.txt"; printf '200\n200'; } >"$dir/Hero_Status_Info.txt"
  run_in_tmux "$dir" 100 30 "$field"
  # Read at once once the field stands, well before the piece comes near.
  rows=$(drive field.exe wait "記録の位置 (200,200) は使えないため、地図の始点 (2,1) から始めます" 60 \
    row 1 row 8) || expect "the line under the map" "not seen" "the start cell named"
  expect "the hero's row" "$(printf '%s\n' "$rows" | sed -n 1p)" "# ●*"
  expect "the hint's last line, nothing after it" "$(printf '%s\n' "$rows" | sed -n 2p)" \
    "*わざ : ソードカット"
  drive field.exe key q
  expect "the field's exit code after q" "$(exit_code "$dir" 60)" 0x00000000
}

case_folder() {
  CASE=folder
  mkdir "$work/勇者の部屋"
  start "$work/勇者の部屋" 200 10 "wine '$battle'"
  drive battle.exe wait "cannot read Hero_Status_Info.txt in Z:" 60 >/dev/null || fail=1
  drive battle.exe wait "\\勇者の部屋, " 30 >/dev/null ||
    expect "the folder on the console" "$(drive battle.exe screen | grep "cannot read")" \
      "*勇者の部屋, *chess-battle nor in Z:*: No such file or directory"
}

for name in $cases; do
  declare -F "case_$name" >/dev/null || { echo "no case $name"; fail=1; continue; }
  "case_$name"
done
tmux -L "$socket" kill-server 2>/dev/null
[ "$fail" = 0 ] && echo "console checks under wine passed: $cases"
exit $fail
