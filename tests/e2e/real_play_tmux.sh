#!/usr/bin/env bash
# What real play does to the programs, in a real terminal (tmux, UTF-8),
# under an interactive bash (which puts its own terminal mode back whenever
# a job stops) where job control matters. Arguments: the battle program, the
# field program, the shipped data folder, the case:
#   bash_sigstop  kill -STOP, then fg under bash: the field takes its mode
#                 again, and q ends it at once (not echoed, waiting for Enter)
#   signals       signals without a meaning of their own (USR1, USR2, ALRM,
#                 VTALRM, PROF) end the field by their status with the
#                 terminal in its own mode and the cursor below the map
#   tstp_ignored  started with SIGTSTP ignored: Ctrl-Z does not stop it
#   background    started with &: it waits, stopped, drawing nothing and
#                 leaving the terminal's mode alone, until fg
#   battle_stop   Ctrl-Z while the battle screen slides in, then fg: the
#                 standing screen is the whole one, the shell's lines gone
#                 (the picture is drawn again whole)
#   line_stop     Ctrl-Z while a line is typed, then fg: Backspace takes back
#                 what the line shows, and Enter strikes for what is left
#   ctrl_s        Ctrl-S in the field holds nothing: the arrows still move
#   slow_arrow    an arrow whose bytes come 300 ms apart moves the hero, Alt+x
#                 does nothing, a lone Escape still ends the field
#   burst         3000 letters and q at once: q still ends the field
#   mouse         a mouse report moves nothing
#   stopped_resize  the window made smaller while the field is stopped, then
#                 fg: the request; made larger while a request is stopped, then
#                 fg: the field (and, for the battle, its screen)
#   battle_rows   at the smallest window the battle asks for, the whole
#                 screen stays in view until the first Enter though the Pawn
#                 strikes first; one row less gets the request
set -u
battle=$(realpath "$1")
field=$(realpath "$2")
data=$(realpath "$3")
case_name=$4
here=$(cd "$(dirname "$0")" && pwd)
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="real_play_$$"
panes=0  # each pane gets a server of its own
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
source "$here/tmux_lib.sh"
fail=0

# A pane of the given size running the given command line.
start_pane() {  # columns rows command
  tmux -L "$socket" kill-server 2>/dev/null
  panes=$((panes + 1))
  socket="real_play_$$_$panes"
  tmux -L "$socket" -f /dev/null new-session -d -x "$1" -y "$2" -c "$work" "$3"
  tty=$(tmux -L "$socket" display -p '#{pane_tty}')
}
start_bash() {  # columns rows: an interactive bash with a plain prompt
  start_pane "$1" "$2" "env PS1='$ ' bash --norc --noprofile -i"
  wait_prompt
}
program_pid() {  # the program run by this pane's shell (other checks may run the same one)
  local pane
  pane=$(tmux -L "$socket" display -p '#{pane_pid}')
  pgrep -P "$pane" -f "^($field|$battle)" | head -n 1 || true
}
state_of() { ps -o stat= -p "$1" 2>/dev/null | cut -c1; }
row() { capture | sed -n "$(($1 + 1))p"; }
wait_row() {  # a row that comes to begin with a text, within seconds
  for _ in $(seq 1 $(($3 * 20))); do
    [[ "$(row "$1")" == "$2"* ]] && return 0
    sleep 0.05
  done
  echo "row $1 never began with '$2': $(row "$1")"
  return 1
}
gone() {  # the program is gone, within seconds
  for _ in $(seq 1 $(($2 * 20))); do
    kill -0 "$1" 2>/dev/null || return 0
    sleep 0.05
  done
  echo "the program was still running after $2 s"
  return 1
}
settle() {  # until the picture stops changing, within 10 s
  local previous="" now
  for _ in $(seq 1 50); do
    sleep 0.2
    now=$(capture)
    [ "$now" = "$previous" ] && return 0
    previous=$now
  done
  echo "the picture never came to rest"
  return 1
}
far() { cp "$here"/data_far/* "$work"/; }  # the Pawn never reaches the hero

case $case_name in
  bash_sigstop)
    far
    start_bash 80 30
    keys "'$field'" Enter
    wait_for "q / Esc" 10 || exit 1
    pid=$(program_pid)
    expect_mode "polling" "-icanon -echo "
    kill -STOP "$pid"
    wait_for "Stopped" 5 || fail=1
    keys "fg" Enter
    expect_mode "continued under bash" "-icanon -echo "
    keys q  # not echoed and waiting for Enter: it ends the field at once
    gone "$pid" 2 || fail=1
    ;;
  signals)
    far
    for sig in USR1 USR2 ALRM VTALRM PROF; do
      rm -f "$work/status" "$work/mode"
      start_pane 80 30 "'$field'; echo \$? > status; stty -a > mode; sleep 60"
      wait_for "q / Esc" 10 || exit 1
      pid=$(program_pid)
      kill -"$sig" "$pid"
      for _ in $(seq 1 60); do [ -s "$work/mode" ] && break; sleep 0.05; done
      expected=$((128 + $(kill -l "$sig")))
      [ "$(cat "$work/status" 2>/dev/null)" = "$expected" ] ||
        { echo "SIG$sig: status $(cat "$work/status" 2>/dev/null), expected $expected"; fail=1; }
      if grep -qE '(^| )-icanon|(^| )-echo( |$)' "$work/mode" 2>/dev/null; then
        echo "SIG$sig left the terminal raw"
        fail=1
      fi
      cursor_row=$(tmux -L "$socket" display -p '#{cursor_y}')
      [ "$cursor_row" -ge 19 ] || { echo "SIG$sig left the cursor on row $cursor_row, on the map"; fail=1; }
    done
    ;;
  tstp_ignored)
    far
    start_bash 80 30
    keys "sh -c 'trap \"\" TSTP; exec \"$field\"'" Enter
    wait_for "q / Esc" 10 || exit 1
    pid=$(program_pid)
    # An arrow after Ctrl-Z moves the hero only if the program still runs.
    keys C-z Down
    wait_row 3 "#   ●" 5 || { echo "after Ctrl-Z the arrow did not move the hero"; fail=1; }
    [ "$(state_of "$pid")" != T ] || { echo "Ctrl-Z stopped it though the stop was ignored"; fail=1; }
    expect_mode "after Ctrl-Z" "-icanon -echo "
    keys q
    gone "$pid" 2 || fail=1
    ;;
  background)
    far
    start_bash 80 30
    before=$(stty -g -F "$tty")
    keys "'$field' &" Enter
    pid=""
    for _ in $(seq 1 60); do
      pid=$(program_pid)
      [ -n "$pid" ] && [ "$(state_of "$pid")" = T ] && break
      sleep 0.05
    done
    [ "$(state_of "$pid")" = T ] || { echo "in the background it runs ($(state_of "$pid"))"; fail=1; }
    [ "$(stty -g -F "$tty")" = "$before" ] || { echo "in the background it took the terminal"; fail=1; }
    if capture | grep -qF "q / Esc"; then echo "in the background it drew the field"; fail=1; fi
    keys "fg" Enter
    wait_for "q / Esc" 10 || fail=1
    expect_mode "in the foreground" "-icanon -echo "
    keys q
    gone "$pid" 2 || fail=1
    ;;
  battle_stop)
    start_bash 80 40
    keys "clear; '$battle'" Enter
    # As soon as the program has the terminal: the screen slides in for 0.52 s.
    expect_mode "started" "-icanon -echo " || exit 1
    keys C-z
    wait_for "Stopped" 5 || fail=1
    keys "fg" Enter
    settle || exit 1
    if ! diff <(capture | head -n 12) "$here/expected_screen_shipped.txt" >"$work/diff"; then
      echo "after Ctrl-Z and fg the screen stands otherwise (< seen, > expected):"
      cat "$work/diff"
      fail=1
    fi
    if capture | grep -qE 'Stopped|fg'; then
      echo "the shell's lines stayed in the picture:"
      capture
      fail=1
    fi
    ;;
  line_stop)
    # A Pawn that outlasts a few blows and barely hurts.
    printf 'ポーン\n1\n兵\n0\n3\n30000\n1\n4\n3\n3\n6\n0\n40\n10\n' | iconv -f UTF-8 -t CP932 \
      >"$work/Pawn_Status_Info.txt"
    start_bash 80 40
    keys "clear; '$battle'" Enter
    settle || exit 1
    keys a b
    wait_last_line ab 10 || exit 1
    keys C-z
    wait_for "Stopped" 5 || fail=1
    keys "fg" Enter
    settle || exit 1
    keys BSpace
    wait_last_line a 10 || { echo "after Backspace"; fail=1; }
    settle || exit 1
    keys Enter
    settle || exit 1
    blows=$(capture -S - | grep -c '相手に')
    [ "$blows" = 2 ] || { echo "a and Enter struck $blows blows, expected 2"; fail=1; }
    ;;
  ctrl_s)
    far
    start_pane 80 30 "'$field'; sleep 60"
    wait_for "q / Esc" 10 || exit 1
    keys C-s
    keys Down
    wait_row 3 "#   ●" 3 || { echo "after Ctrl-S the arrow did not move the hero"; fail=1; }
    pid=$(program_pid)
    keys q
    gone "$pid" 2 || fail=1
    ;;
  slow_arrow)
    far
    start_pane 80 30 "'$field'; sleep 60"
    wait_for "q / Esc" 10 || exit 1
    pid=$(program_pid)
    keys Escape
    sleep 0.3
    keys -l "["
    sleep 0.3
    keys -l "B"
    wait_row 3 "#   ●" 3 || { echo "an arrow 300 ms apart did not move the hero"; fail=1; }
    kill -0 "$pid" 2>/dev/null || { echo "an arrow 300 ms apart ended the field"; exit 1; }
    keys M-x
    sleep 1
    kill -0 "$pid" 2>/dev/null || { echo "Alt+x ended the field"; exit 1; }
    keys Escape
    gone "$pid" 2 || fail=1
    ;;
  burst)
    far
    start_pane 80 30 "'$field'; sleep 60"
    wait_for "q / Esc" 10 || exit 1
    pid=$(program_pid)
    keys -l "$(printf 'k%.0s' $(seq 1 3000))q"
    gone "$pid" 5 || fail=1
    ;;
  mouse)
    far
    start_pane 80 30 "'$field'; sleep 60"
    wait_for "q / Esc" 10 || exit 1
    pid=$(program_pid)
    keys -l "$(printf '\033[M HK')"  # read as keys, H and K would move it up and left
    # Then Down: one row below the start only if the report moved nothing.
    keys Down
    wait_row 3 "#   ●" 5 || { echo "a mouse report moved the hero"; fail=1; }
    keys q
    gone "$pid" 2 || fail=1
    ;;
  stopped_resize)
    far
    start_bash 80 30
    keys "'$field'" Enter
    wait_for "q / Esc" 10 || exit 1
    keys C-z
    wait_for "Stopped" 5 || fail=1
    tmux -L "$socket" resize-window -x 60 -y 12
    keys "fg" Enter
    wait_for "画面を 80x20 以上に（今 60x12）q で終了" 5 || fail=1
    keys C-z
    wait_for "Stopped" 5 || fail=1
    tmux -L "$socket" resize-window -x 80 -y 30
    keys "fg" Enter
    wait_for "q / Esc" 5 || { echo "made larger while stopped, the field did not come back"; fail=1; }
    pid=$(program_pid)
    keys q
    gone "$pid" 2 || fail=1
    start_bash 60 12
    keys "clear; '$battle'" Enter
    wait_for "画面を 80x17 以上に（今 60x12）q で終了" 5 || fail=1
    keys C-z
    wait_for "Stopped" 5 || fail=1
    tmux -L "$socket" resize-window -x 80 -y 40
    keys "fg" Enter
    wait_for "Enemy View" 5 || { echo "made larger while stopped, the battle did not start"; fail=1; }
    ;;
  battle_rows)
    # The Pawn faster than the hero, so that it strikes first.
    printf 'ポーン\n1\n兵\n0\n3\n30000\n3\n4\n3\n3\n99\n0\n40\n10\n' | iconv -f UTF-8 -t CP932 \
      >"$work/Pawn_Status_Info.txt"
    start_pane 80 16 "'$battle'; sleep 60"
    wait_for "画面を 80x17 以上に（今 80x16）q で終了" 5 || fail=1
    tmux -L "$socket" resize-window -x 80 -y 17
    wait_for "残りのHP" 10 || exit 1
    settle || exit 1
    head -n 10 "$here/expected_screen_shipped.txt" >"$work/expected_rows"
    wait_picture "$work/expected_rows" 10 10 ||
      { echo "at 80 x 17 the screen went out of view before the first Enter"; fail=1; }
    ;;
esac
exit $fail
