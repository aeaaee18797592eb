#!/usr/bin/env bash
# The built program in a directory without data files: the four lines, a real
# wait of 30 seconds on the whole-second clock, and exit status 255 (-1); one
# line on standard error says which file is missing.
# Arguments: the program; the installed data folder it was built with, if any.
set -u
program=$(realpath "$1")
installed=${2:-}
work=$(realpath "$(mktemp -d)")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export XDG_DATA_HOME="$work/player"
start=$(date +%s)
"$program" </dev/null >out.txt 2>err.txt
status=$?
end=$(date +%s)
expected=$'ファイルが存在しないため情報の初期化に失敗しました。\nファイルが実行ファイルと同じディレクトリ内にあるか確認してください。\nファイルが見つからない場合はもう一度ダウンロードしてください。\n 30 秒後に強制終了しますので手動で閉じないでください。'
fail=0
[ "$status" -eq 255 ] || { echo "exit status $status, expected 255"; fail=1; }
[ "$(cat out.txt)" = "$expected" ] || { echo "output differs:"; cat out.txt; fail=1; }
# Standard error names the first file missing, the folders it was looked for
# in (the working one, the player's own, the program's, the installed one)
# and the reason.
if [ -n "$installed" ]; then
  folders="$work, $work/player/chess-battle, $(dirname "$program") nor in $installed"
else
  folders="$work, $work/player/chess-battle nor in $(dirname "$program")"
fi
[ "$(cat err.txt)" = "cannot read Hero_Status_Info.txt in $folders: No such file or directory" ] ||
  { echo "unexpected stderr:"; cat err.txt; fail=1; }
elapsed=$((end - start))
if [ "$elapsed" -lt 29 ] || [ "$elapsed" -gt 32 ]; then
  echo "waited $elapsed s, expected 30"
  fail=1
fi
exit $fail
