#!/usr/bin/env bash
# The battle program in a real terminal (tmux, 80 x 40, UTF-8) as a player
# types at it. Arguments: the program, the shipped data folder, the
# expected picture of the standing screen, the case:
#   slide    arrows and function keys pressed while the screen slides in
#            change nothing in the picture and strike no blow
#   editing  Backspace takes a character back and an arrow edits nothing:
#            "abc", Backspace, Left and Enter strike three blows
#   paste    a pasted line longer than the battle needs, ending in a shell
#            command, and Enter: nothing of it reaches the shell
#   typeahead two lines typed while the screen slides in, the first longer
#            than the battle needs, the second a shell command after enough
#            blanks that the program's reads of the first cannot take it
#            all: the second never reaches the shell
set -u
program=$(realpath "$1")
data=$(realpath "$2")
expected=$(realpath "$3")
case_name=$4
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="typing_test_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
if [ "$case_name" = editing ]; then  # a Pawn that outlasts a few blows and barely hurts
  printf 'ポーン\n1\n兵\n0\n3\n30000\n1\n4\n3\n3\n6\n0\n40\n10\n' | iconv -f UTF-8 -t CP932 \
    >"$work/Pawn_Status_Info.txt"
fi
# An interactive shell, as a player has, so that what the program leaves
# unread would run as a command.
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 40 -c "$work" "sh -i"
tmux -L "$socket" set-option -g history-limit 5000 >/dev/null
source "$(dirname "$0")/tmux_lib.sh"
# Waits until the picture has stopped changing, within 10 s.
settle() {
  local previous="" now
  for _ in $(seq 1 50); do
    sleep 0.2
    now=$(capture -S -)
    [ "$now" = "$previous" ] && return 0
    previous=$now
  done
  echo "the picture never came to rest"
  return 1
}
blows() { capture -S - | grep -c '相手に'; }
wait_blows() {  # at least n hero blows, within 10 s
  for _ in $(seq 1 100); do
    [ "$(blows)" -ge "$1" ] && return 0
    sleep 0.1
  done
  echo "$(blows) blows, expected $1"
  return 1
}
wait_prompt
keys "clear; '$program'; echo \$? > status" Enter
# Waits for the program's end, then has the shell run one more command.
end_then_shell() {
  for _ in $(seq 1 100); do [ -f "$work/status" ] && break; sleep 0.1; done
  [ -f "$work/status" ] || { echo "the program did not end"; exit 1; }
  keys "touch done" Enter
  for _ in $(seq 1 50); do [ -f "$work/done" ] && break; sleep 0.1; done
  [ -f "$work/done" ] || { echo "the shell did not run the next command"; exit 1; }
}

fail=0
case $case_name in
  slide)
    for _ in $(seq 1 8); do keys Right Up F1 Home; sleep 0.03; done
    wait_picture "$expected" 12 30 || { echo "keys during the slide-in changed the picture"; fail=1; }
    settle || exit 1
    [ "$(blows)" = 0 ] || { echo "keys struck $(blows) blows"; fail=1; }
    keys Enter
    wait_blows 1 || fail=1
    settle || exit 1
    [ "$(blows)" = 1 ] || { echo "one Enter struck $(blows) blows"; fail=1; }
    ;;
  editing)
    settle || exit 1
    keys a b c BSpace Left
    wait_last_line ab 10 || fail=1
    settle || exit 1
    if capture | grep -qF '^['; then echo "an escape sequence was echoed"; fail=1; fi
    keys Enter
    wait_blows 3 || fail=1
    settle || exit 1
    [ "$(blows)" = 3 ] || { echo "ab and Enter struck $(blows) blows, expected 3"; fail=1; }
    ;;
  paste)
    settle || exit 1
    tmux -L "$socket" send-keys -l "$(printf 'a%.0s' $(seq 1 600)); touch marker"
    keys Enter
    end_then_shell
    [ ! -e "$work/marker" ] || { echo "the rest of the pasted line ran in the shell"; fail=1; }
    [ "$(cat "$work/status")" = 0 ] || { echo "exit status $(cat "$work/status")"; fail=1; }
    ;;
  typeahead)
    tmux -L "$socket" send-keys -l "$(printf 'a%.0s' $(seq 1 600))"
    keys Enter
    tmux -L "$socket" send-keys -l "$(printf '%100s' '')touch marker"
    keys Enter
    end_then_shell
    [ ! -e "$work/marker" ] || { echo "the second line typed ahead ran in the shell"; fail=1; }
    [ "$(cat "$work/status")" = 0 ] || { echo "exit status $(cat "$work/status")"; fail=1; }
    ;;
esac
exit $fail
