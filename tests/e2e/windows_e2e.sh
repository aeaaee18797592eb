#!/usr/bin/env bash
# The Windows build end to end under wine. Arguments: battle.exe, the POSIX
# build's battle program, the shipped data folder. WINEPREFIX names a
# prefix that is made already, with its wineserver running.
#   - in an empty folder with a Japanese name: the four lines in Shift_JIS
#     bytes on a pipe, status 255 after the real 30 s wait, little CPU, and
#     the line on standard error naming the folder as it is (in Shift_JIS,
#     as the rest);
#   - field.exe without a console: its line on standard error, status 2;
#   - the arguments: /? and --help, --version, an unknown one (status 2);
#   - a piped battle on the shipped data at a fixed clock: the same output as
#     the POSIX build's for the same clock, less its escape sequences and the
#     line breaks it adds where a line reaches the right edge;
#   - in tmux: the battle screen's texts on their rows, and the battle played
#     to its end with Enter. (Wine's console counts a full-width character
#     as one cell, so the columns after one are its own, not the game's.)
set -u
here=$(cd "$(dirname "$0")" && pwd)
source "$here/fixed_clock.sh"
exe=$(realpath "$1")
posix=$(realpath "$2")
data=$(realpath "$3")
export WINEDEBUG=-all
work=$(mktemp -d)
socket="windows_test_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
fail=0

empty="空のフォルダ"  # "an empty folder"
mkdir "$work/$empty" && cd "$work/$empty" || exit 1
start=$(date +%s)
/usr/bin/time -f '%U %S' -o times.txt wine "$exe" </dev/null >out.txt 2>err.txt
status=$?
elapsed=$(($(date +%s) - start))
printf '%s\n' 'ファイルが存在しないため情報の初期化に失敗しました。' \
  'ファイルが実行ファイルと同じディレクトリ内にあるか確認してください。' \
  'ファイルが見つからない場合はもう一度ダウンロードしてください。' \
  ' 30 秒後に強制終了しますので手動で閉じないでください。' | iconv -f UTF-8 -t CP932 >expected.txt
[ "$status" = 255 ] || { echo "start-up failure: status $status, expected 255"; fail=1; }
cmp -s out.txt expected.txt || { echo "start-up failure: the four lines differ"; xxd out.txt | head; fail=1; }
# The folder it was looked in, the player's own, then the program's.
grep -qF "cannot read Hero_Status_Info.txt in Z:$(printf '%s' "$work/$empty" | tr / '\\' | iconv -f UTF-8 -t CP932), " err.txt &&
  grep -qF "\\chess-battle nor in Z:$(dirname "$(realpath "$exe")" | tr / '\\'): " err.txt ||
  { echo "start-up failure: stderr:"; iconv -f CP932 -t UTF-8 err.txt; fail=1; }
# Whole seconds, and wine's own start (one or two seconds, more on a busy
# machine) on top of the 30.
if [ "$elapsed" -lt 29 ] || [ "$elapsed" -gt 40 ]; then
  echo "start-up failure: waited $elapsed s, expected 30"
  fail=1
fi
cpu=$(tail -n 1 times.txt | awk '{ print $1 + $2 }')
# A wait that polls or spins would cost about as much CPU as it lasts (30 s);
# wine's start costs about half a second, more on a busy machine.
awk -v c="$cpu" 'BEGIN { exit !(c < 3) }' || { echo "start-up failure: $cpu s of CPU"; fail=1; }
echo "start-up failure under wine: ${elapsed} s, ${cpu} s CPU"

mkdir "$work/play" && cp "$data"/* "$work/play"/ && cd "$work/play" || exit 1
cp Hero_Status_Info.txt hero_before
wine "$(dirname "$exe")/field.exe" </dev/null >field_out.txt 2>field_err.txt
status=$?
[ "$status" = 2 ] || { echo "field without a console: status $status, expected 2"; fail=1; }
grep -qx "field: standard input and output must be a terminal" <(tr -d '\r' <field_err.txt) ||
  { echo "field without a console: stderr:"; cat field_err.txt; fail=1; }
[ ! -s field_out.txt ] && cmp -s Hero_Status_Info.txt hero_before ||
  { echo "field without a console wrote something"; fail=1; }
rm hero_before field_out.txt field_err.txt
# The arguments: /? as --help, the help in Shift_JIS on a pipe, the
# version; anything else one line on standard error and status 2.
while read -r program arg expected_status expected; do
  wine "$(dirname "$exe")/$program" "$arg" </dev/null >args_out.txt 2>args_err.txt
  status=$?
  [ "$status" = "$expected_status" ] || { echo "$program $arg: status $status"; fail=1; }
  if [ "$expected_status" = 0 ]; then
    iconv -f CP932 -t UTF-8 args_out.txt | tr -d '\r' | grep -qF "$expected" ||
      { echo "$program $arg: no '$expected' in:"; head -c 300 args_out.txt; fail=1; }
  else
    [ ! -s args_out.txt ] && [ "$(wc -l <args_err.txt)" = 1 ] && grep -qF "$expected" args_err.txt ||
      { echo "$program $arg: standard error:"; cat args_err.txt; fail=1; }
  fi
done <<'CASES'
battle.exe /? 0 使い方: battle [--help | --version]
field.exe --help 0 %APPDATA%\chess-battle
field.exe --version 0 field (チェス駒バトル)
battle.exe --bogus 2 battle: unknown argument '--bogus'
CASES
rm args_out.txt args_err.txt
# The prefix's services are up already, started by a process outside the
# fixed clock (those started under a frozen calendar clock would keep the
# next wine process waiting).
wine cmd /c exit >/dev/null 2>&1
at_fixed_clock wine "$exe" </dev/null >windows.txt
LANG=C.UTF-8 LC_ALL=C.UTF-8 at_fixed_clock "$posix" </dev/null >posix.txt
perl -0777 -pe 's/\e\[[0-9;?]*[A-Za-z]//g; s/\r\n//g' posix.txt | iconv -f UTF-8 -t CP932 >posix_plain.txt
cmp -s windows.txt posix_plain.txt ||
  { echo "piped battle: the Windows output differs from the POSIX build's"; fail=1; }
grep -q "$(printf '処理を続けるにはENTER' | iconv -f UTF-8 -t CP932)" windows.txt ||
  { echo "piped battle: no closing prompt"; fail=1; }

export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 40 -c "$work/play" \
  "wine '$exe'; echo \$? > status; sleep 60"
capture() { tmux -L "$socket" capture-pane -p -S - | sed 's/ *$//'; }
row() { capture | sed -n "$(($1 + 1))p"; }
screen_texts=("0 Enemy View" "1 たたかう" "4 ぼうぎょ" "7 アイテム" "7 選" "9 ポーン" "10 にげる")
stands() {  # every text on its row; the banner's name is away between two of its frames
  local expect
  for expect in "${screen_texts[@]}"; do [[ "$(row "${expect%% *}")" == *"${expect#* }"* ]] || return 1; done
}
for _ in $(seq 1 600); do  # within a minute: wine starts slowly on a busy machine
  stands && break
  sleep 0.1
done
for expect in "${screen_texts[@]}"; do
  r=${expect%% *}
  text=${expect#* }
  [[ "$(row "$r")" == *"$text"* ]] || { echo "tmux: row $r lacks $text: $(row "$r")"; fail=1; }
done
for _ in $(seq 1 1200); do  # within a minute
  [ -f "$work/play/status" ] && break
  tmux -L "$socket" send-keys Enter
  sleep 0.05
done
[ "$(cat "$work/play/status" 2>/dev/null)" = 0 ] || { echo "tmux: the battle did not end with status 0"; fail=1; }
for _ in $(seq 1 100); do  # the last output may reach the pane after the status file
  capture | grep -qF '処理を続けるにはENTER' && break
  sleep 0.05
done
capture | grep -qF '処理を続けるにはENTER' || { echo "tmux: no closing prompt"; fail=1; }
exit $fail
