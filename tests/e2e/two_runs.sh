#!/usr/bin/env bash
# Two field runs on one hero file: B starts and waits in its first battle,
# A plays, beats the Pawn (its victory saved) and quits; B then wins its
# battle too. B's save does not replace A's newer record: the file keeps
# A's hero, B says so and ends with status 1.
# Arguments: the field program, the shipped data folder, the strong hero's
# data folder.
set -u
field=$(realpath "$1")
data=$(realpath "$2")
strong=$(realpath "$3")
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(realpath "$(mktemp -d)")
trap 'for run in a b; do tmux -L "two_runs_$$_$run" kill-server 2>/dev/null; done; rm -rf "$work"' EXIT
cp "$field" "$data"/* "$work/"
cp "$strong/Hero_Status_Info.txt" "$work/"
cp "$work/Hero_Status_Info.txt" "$work/hero_at_start"
export XDG_DATA_HOME="$work/player"

# start RUN: the field in the folder, its output recorded in RUN.log.
start() {
  local tries
  for tries in 1 2 3 4 5; do
    tmux -L "two_runs_$$_$1" -f /dev/null new-session -d -x 80 -y 30 -c "$work" \
      "while [ ! -e '$work/$1.log' ]; do sleep 0.05; done; ./field; echo \$? > '$work/$1.status'; sleep 600" &&
      break
    tmux -L "two_runs_$$_$1" kill-server 2>/dev/null
    [ "$tries" = 5 ] && { echo "tmux did not start"; return 1; }
  done
  tmux -L "two_runs_$$_$1" pipe-pane -o "cat >> '$work/$1.log'" || { echo "not recorded"; return 1; }
}
# The pane's text; a server gone away (it happens on a busy machine, with
# nothing of the game's doing) is the harness failing, not the game.
screen() { tmux -L "two_runs_$$_$1" capture-pane -p || echo "(tmux went away)"; }
gone() { [[ "$(screen "$1")" == "(tmux went away)" ]]; }
keys() { tmux -L "two_runs_$$_$1" send-keys "$2"; }

# One round of the check: 0 when it passes, 1 when it fails, 2 when tmux went
# away under it (it is then made again from the start).
check() {
  start b || return 1
  for _ in $(seq 1 600); do [[ "$(screen b)" == *"Enemy View"* ]] && break; sleep 0.1; done
  gone b && return 2
  [[ "$(screen b)" == *"Enemy View"* ]] || { echo "B never came to its battle:"; screen b; return 1; }

  # A: Enter through its battle and the closing prompt; q once the field is
  # back after the saved victory.
  start a || return 1
  for _ in $(seq 1 1500); do
    [ -s "$work/a.status" ] && break
    gone a && return 2
    now=$(screen a)
    if [[ "$now" == *"Enemy View"* || "$now" == *"処理を続けるにはENTER"* ]]; then
      keys a Enter
    elif ! cmp -s "$work/Hero_Status_Info.txt" "$work/hero_at_start" && [[ "$now" == *"q / Esc"* ]]; then
      keys a q
    fi
    sleep 0.2
  done
  [ -s "$work/a.status" ] || { echo "A did not end:"; screen a; return 1; }
  fail=0
  cmp -s "$work/Hero_Status_Info.txt" "$work/hero_at_start" && { echo "A's victory was not saved"; fail=1; }
  cp "$work/Hero_Status_Info.txt" "$work/hero_of_a"

  # B wins its battle now.
  for _ in $(seq 1 1500); do
    [ -s "$work/b.status" ] && break
    gone b && return 2
    now=$(screen b)
    [[ "$now" == *"Enemy View"* || "$now" == *"処理を続けるにはENTER"* ]] && keys b Enter
    sleep 0.2
  done
  [ -s "$work/b.status" ] || { echo "B did not end:"; screen b; return 1; }
  [ "$(cat "$work/b.status")" = 1 ] || { echo "B ended with status $(cat "$work/b.status"), expected 1"; fail=1; }
  cmp -s "$work/Hero_Status_Info.txt" "$work/hero_of_a" || { echo "B replaced A's record"; fail=1; }
  tr -d '\r\n' <"$work/b.log" | grep -qF "ほかの実行が冒険の記録を先に保存していたため、そちらを残しました。" ||
    { echo "B did not say why its victory was not saved:"; screen b; fail=1; }
  return $fail
}

for round in 1 2 3; do
  check
  result=$?
  [ "$result" = 2 ] || exit $result
  echo "tmux went away under the check; again"
  for run in a b; do tmux -L "two_runs_$$_$run" kill-server 2>/dev/null; done
  rm -f "$work"/a.* "$work"/b.*
  cp "$work/hero_at_start" "$work/Hero_Status_Info.txt"
  rm -f "$work/Adventure_Progress.txt"
done
exit 1
