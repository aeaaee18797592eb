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
# one on a row are wine's, and the checks read rows as texts.
set -u
build=$(realpath "$1")
data=$(realpath "$2")
shift 2
cases=${*:-keys resize typeahead ctrlc save folder}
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
# start DIR COLUMNS ROWS COMMAND: COMMAND in a new tmux window of that size.
start() {
  tmux -L "$socket" kill-server 2>/dev/null
  sleep 0.2
  tmux -L "$socket" -f /dev/null new-session -d -x "$2" -y "$3" -c "$1" "$4; echo after; sleep 600"
}
# run_in_tmux DIR COLUMNS ROWS PROGRAM: the program started from the driver,
# which notes its exit code in DIR/code.
run_in_tmux() { start "$1" "$2" "$3" "wine '$driver' run code 'Z:$4'"; }
# exit_code DIR SECONDS: the exit code once the program has ended.
exit_code() {
  for _ in $(seq 1 $(($2 * 10))); do
    [ -s "$1/code" ] && break
    sleep 0.1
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
pane() { tmux -L "$socket" capture-pane -p | sed 's/ *$//'; }

case_keys() {
  CASE=keys
  dir=$(play keys data_far)
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "q / Esc" 10 >/dev/null || fail=1
  # A key with no character reaches _getch under wine only with a character
  # key after it: a space, which does nothing in the field.
  expect "Down" "$(drive field.exe key down key space sleep 300 row 3)" "#   ●*"
  expect "Page Down and the other keys without a character" \
    "$(drive field.exe key pagedown key space key pageup key space key home key space \
      key end key space key insert key space key delete key space sleep 500 row 3)" "#   ●*"
  [ ! -e "$dir/code" ] || expect "the field after Page Down" "ended with $(exit_code "$dir" 1)" "running"
  expect "Up" "$(drive field.exe key up key space sleep 300 row 2)" "#   ●*"
  drive field.exe key q
  expect "exit code after q" "$(exit_code "$dir" 10)" 0x00000000
}

case_resize() {
  CASE=resize
  dir=$(play resize data_far)
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "q / Esc" 10 >/dev/null || fail=1
  drive field.exe size 60 15 wait "画面を 80x20 以上に（今 60x15）q で終了" 5 ||
    expect "shrunk to 60 x 15" "no request" "the request"
  drive field.exe size 70 15 wait "画面を 80x20 以上に（今 70x15）q で終了" 5 ||
    expect "widened to 70 x 15" "the old request" "the request with the new size"
  expect "the map's top row after growing again" \
    "$(drive field.exe size 100 30 wait "q / Esc" 5 row 0)" "$(printf '%*s' 53 '' | tr ' ' '#')"
  expect "the map's last row" "$(drive field.exe row 18)" "$(printf '%*s' 53 '' | tr ' ' '#')"
  drive field.exe key q
  expect "the field's exit code after q" "$(exit_code "$dir" 10)" 0x00000000
  dir=$(play resize_battle data_strong)
  run_in_tmux "$dir" 60 10 "$battle"
  drive battle.exe wait "画面を 80x17 以上に（今 60x10）q で終了" 10 ||
    expect "the battle started in 60 x 10" "no request" "the request"
  expect "the cursor while the screen slides in" \
    "$(drive battle.exe size 100 30 wait "＿" 5 cursor)" "* hidden"
  expect "the cursor at the line input" "$(drive battle.exe sleep 1200 cursor)" "* shown"
  drive battle.exe wait "Enemy View" 1 key enter wait "処理を続けるにはENTER" 10 key enter >/dev/null
  expect "the battle's exit code" "$(exit_code "$dir" 10)" 0x00000000
}

case_typeahead() {
  CASE=typeahead
  dir=$(play typeahead data_strong)
  start "$dir" 100 40 "wine cmd"
  drive cmd.exe wait ">" 10 type "Z:$battle" key enter wait "＿" 10 \
    key enter key enter key enter key enter key enter key enter type "echo SPILLED" key enter \
    wait "処理を続けるにはENTER" 10 sleep 1000 type "set /a 6*7" key enter wait 42 10 >/dev/null ||
    fail=1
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
  drive field.exe wait "q / Esc" 10 >/dev/null || fail=1
  expect "the cursor while the Pawn pursues" "$(drive field.exe cursor)" "* hidden"
  map_row_11=$(drive field.exe row 11)
  drive field.exe key ctrl-c
  expect "exit code after Ctrl-C" "$(exit_code "$dir" 10)" 0xC000013A
  for _ in $(seq 1 50); do pane | grep -q '^after' && break; sleep 0.1; done
  after=$(pane | grep -n '^after' | head -n 1 | cut -d: -f1)
  [ "${after:-0}" -gt 19 ] || expect "the row the shell wrote on after Ctrl-C" "$((${after:-0} - 1))" "19 or below"
  expect "the cursor after Ctrl-C" "$(tmux -L "$socket" display -p '#{cursor_flag}')" 1
  expect "the map's row 11 after Ctrl-C" "$(pane | sed -n 12p)" "$map_row_11"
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
  drive field.exe wait "Enemy View" 60 key enter wait "処理を続けるにはENTER" 10 key enter >/dev/null
  # The field comes back with the next piece; q ends it.
  drive field.exe wait "q / Esc" 10 key q >/dev/null || expect "after the victory" "no field" "the field again"
  expect "exit code after a victory and q" "$(exit_code "$dir" 10)" 0x00000000
  [ -L "$dir/Hero_Status_Info.txt" ] || expect "the hero file" "no longer a link" "the link"
  expect "the level saved in the linked file" \
    "$(iconv -f CP932 -t UTF-8 "$dir/saves/hero.txt" | sed -n 12p)" 2
  expect "what is left beside the files" "$(cd "$dir" && ls ./*.new saves/*.new 2>/dev/null | tr '\n' ' ')" \
    "./Hero_Status_Info.txt.new "
  dir=$(play save_readonly data_strong)
  chmod 444 "$dir/Hero_Status_Info.txt"
  cp "$dir/Hero_Status_Info.txt" "$dir/hero_before"
  run_in_tmux "$dir" 100 30 "$field"
  drive field.exe wait "Enemy View" 60 key enter wait "処理を続けるにはENTER" 10 >/dev/null
  drive field.exe wait "冒険の記録を保存できませんでした（Permission denied）。" 1 key enter >/dev/null ||
    expect "a read-only hero file" "no word of the failed save" "the failure told"
  expect "exit code after a save that failed" "$(exit_code "$dir" 10)" 0x00000001
  cmp -s "$dir/Hero_Status_Info.txt" "$dir/hero_before" || expect "the read-only file" "changed" "as it was"
  expect "new files left" "$(cd "$dir" && ls ./*.new 2>/dev/null)" ""
}

case_folder() {
  CASE=folder
  mkdir "$work/勇者の部屋"
  start "$work/勇者の部屋" 200 10 "wine '$battle'"
  drive battle.exe wait "cannot read Hero_Status_Info.txt in Z:" 10 >/dev/null || fail=1
  drive battle.exe wait "\\勇者の部屋, " 1 >/dev/null ||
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
