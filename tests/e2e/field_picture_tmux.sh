#!/usr/bin/env bash
# The field's picture survives its terminal (tmux, UTF-8, the Pawn far off so
# that it never reaches the hero). Arguments: the program, the shipped data
# folder, the case:
#   stop    Ctrl-Z, then fg: the picture after fg is the one before the stop
#           (the Pawn's moves apart), the shell's lines gone from it
#   resize  made 60 x 15: the request for 80 x 20; made 80 x 30 again: the
#           whole picture
#   small   started in 60 x 15: the request, then q: status 0, the terminal's
#           mode as it was, the hero file untouched
set -u
program=$(realpath "$1")
data=$(realpath "$2")
case_name=$3
here=$(cd "$(dirname "$0")" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="field_picture_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cp "$here"/data_far/* "$work"/
cp "$work/Hero_Status_Info.txt" "$work/hero_before"
size="-x 80 -y 30"
[ "$case_name" = small ] && size="-x 60 -y 15"
tmux -L "$socket" -f /dev/null new-session -d $size -c "$work" "sh -i -m"
tty=$(tmux -L "$socket" display -p '#{pane_tty}')
source "$here/tmux_lib.sh"
# The picture with the figures taken out: the map and the key hint.
still() { capture | sed 's/●/  /; s/兵/  /' | sed 's/ *$//'; }
wait_still() {  # the picture without figures becomes the expected one, within 5 s
  for _ in $(seq 1 100); do
    [ "$(still)" = "$1" ] && return 0
    sleep 0.05
  done
  echo "the picture is not the field's:"
  diff <(still) <(printf '%s\n' "$1")
  return 1
}
wait_prompt
mode_before=$(stty -g -F "$tty")
keys "'$program'" Enter
fail=0
case $case_name in
  stop)
    wait_for "q / Esc" 10 || exit 1
    picture=$(still)
    keys C-z
    wait_for "Stopped" 5 || exit 1
    keys "fg" Enter
    wait_still "$picture" || fail=1
    keys q
    ;;
  resize)
    wait_for "q / Esc" 10 || exit 1
    picture=$(still)
    tmux -L "$socket" resize-window -x 60 -y 15
    wait_for "画面を 80x20 以上に（今 60x15）q で終了" 5 || fail=1
    tmux -L "$socket" resize-window -x 80 -y 30
    wait_still "$picture" || fail=1
    keys q
    ;;
  small)
    wait_for "画面を 80x20 以上に（今 60x15）q で終了" 10 || exit 1
    row=$(capture | grep -n "画面を" | cut -d: -f1)
    [ "$row" = 8 ] || { echo "the request stands on row $((row - 1)), not in the middle (7)"; fail=1; }
    keys q
    ;;
esac
# The program has ended once the terminal's mode is the shell's again; the
# shell then notes the status.
for _ in $(seq 1 100); do [ "$(stty -g -F "$tty")" = "$mode_before" ] && break; sleep 0.05; done
[ "$(stty -g -F "$tty")" = "$mode_before" ] || { echo "the terminal's mode changed"; fail=1; }
keys "echo \$? > status" Enter
for _ in $(seq 1 100); do [ -s "$work/status" ] && break; sleep 0.05; done
[ "$(cat "$work/status" 2>/dev/null)" = 0 ] || { echo "exit status $(cat "$work/status" 2>/dev/null)"; fail=1; }
cmp -s "$work/Hero_Status_Info.txt" "$work/hero_before" || { echo "the hero file changed"; fail=1; }
exit $fail
