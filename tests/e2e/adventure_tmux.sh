#!/usr/bin/env bash
# The adventure in a real terminal (tmux, 80 x 30, UTF-8), started from an
# interactive shell as a player starts it: the shipped pieces and a hero that
# beats any of them with one blow. The Pawn comes and is beaten; the field
# comes back with the Knight at its own place and the hint naming it; the
# Knight comes and is beaten; the field comes back with the Bishop; q ends
# the program with status 0 and the terminal's mode as it was before.
# Arguments: the program, the shipped data folder, the shell (sh or bash:
# bash sets the terminal's mode again after a job, so a fault that sh shows
# can hide under it, and the other way round for its line editing).
set -u
program=$(realpath "$1")
data=$(realpath "$2")
shell=$3
here=$(cd "$(dirname "$0")" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="adventure_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cp "$here"/data_strong/* "$work"/
case $shell in
  sh) command="sh -i -m" ;;
  bash) command="bash --norc --noprofile -i" ;;
  *) echo "no such shell: $shell"; exit 2 ;;
esac
source "$here/tmux_lib.sh"
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 -c "$work" "$command"
record "$work/pane.rec"
row() { capture | sed -n "$(($1 + 1))p"; }
# A piece's glyph at its column on a row of the map: the row begins with the
# map's row up to that column (a byte of the map is a column), then the glyph.
at_place() {  # column, row, glyph
  printf '%s%s' "$(sed -n "$(($2 + 1))p" "$work/field_map.txt" | head -c "$1" | iconv -f CP932 -t UTF-8)" "$3"
}
stands() { [[ "$(row "$2")" == "$(at_place "$@")"* ]]; }  # as the pane is now
# A piece stands at its start only until its first step (about 130 ms), so
# that it has stood there is seen in the recording of the pane's bytes.
wait_stands() {  # column, row, glyph, seconds
  wait_began "$2" "$(at_place "$1" "$2" "$3")" "$4" && return 0
  echo "$3 never stood at column $1 of row $2; the pane now:"
  capture
  return 1
}
# One battle: its banner with the piece's name, Enter until the victory and
# the closing prompt, then the Enter that answers the prompt.
battle() {  # the piece's name
  wait_for "Enemy View" 60 || return 1
  for _ in $(seq 1 100); do
    capture | grep -qF "処理を続けるにはENTER" && break
    keys Enter
    sleep 0.1
  done
  capture -S 8 -E 10 | grep -qF "$1" || { echo "no banner of $1:"; capture -S 8 -E 10; return 1; }
  capture | grep -qF "相手を倒しました。" || { echo "$1 was not beaten:"; capture; return 1; }
  keys Enter
}

wait_prompt || { echo "no prompt from $shell"; exit 1; }
# The terminal's mode just before and just after, in the same command line,
# so that nothing the shell does between jobs comes in between.
keys "stty -g > before; '$program'; echo \$? > status; stty -g > after" Enter
fail=0
wait_stands 40 10 "兵" 10 || exit 1
capture | grep -qF "相手 : ポーン (1/6)" || { echo "the hint does not name the Pawn"; fail=1; }
battle "ポーン" || exit 1
# The field back: the Knight at its place (left of the trees on row 4), the
# hero where the fight was, its start.
wait_stands 46 4 "騎" 10 || exit 1
capture | grep -qF "相手 : ナイト (2/6)" || { echo "the hint does not name the Knight"; fail=1; }
[[ "$(row 2)" == "#   ●"* ]] || { echo "the hero is not where the fight was: $(row 2)"; fail=1; }
stands 40 10 "兵" && { echo "the Pawn still stands"; fail=1; }
battle "ナイト" || exit 1
wait_stands 10 14 "僧" 10 || exit 1
capture | grep -qF "相手 : ビショップ (3/6)" || { echo "the hint does not name the Bishop"; fail=1; }
keys q
for _ in $(seq 1 100); do [ -s "$work/after" ] && break; sleep 0.05; done
[ -s "$work/after" ] || { echo "the program did not end"; exit 1; }
[ "$(cat "$work/status")" = 0 ] || { echo "exit status $(cat "$work/status")"; fail=1; }
cmp -s "$work/before" "$work/after" ||
  { echo "the terminal's mode changed: $(cat "$work/before") became $(cat "$work/after")"; fail=1; }
exit $fail
