#!/usr/bin/env bash
# Ctrl-Z while the field polls keys gives the terminal its own mode back while
# the program is stopped, and so do two stops at once; fg puts it in the raw
# mode again; q ends it with the terminal's own mode. The job control is a
# plain interactive sh's, which leaves the terminal's mode alone. Arguments:
# the program, the data folder.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
socket="field_stop_$$"
trap 'tmux -L "$socket" kill-server 2>/dev/null; rm -rf "$work"' EXIT
cp "$data"/* "$work"/
export LANG=C.UTF-8 LC_ALL=C.UTF-8
tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 -c "$work" "sh -i -m"
tty=$(tmux -L "$socket" display -p '#{pane_tty}')
fail=0
source "$(dirname "$0")/tmux_lib.sh"
wait_prompt
tmux -L "$socket" send-keys "'$program'" Enter
for _ in $(seq 1 200); do  # the field stands (keys before it are dropped), within 10 s
  tmux -L "$socket" capture-pane -p | grep -qF "q / Esc" && break
  sleep 0.05
done
expect_mode "polling" "-icanon -echo "
tmux -L "$socket" send-keys C-z
expect_mode "stopped" "icanon echo "
tmux -L "$socket" send-keys "fg" Enter
expect_mode "continued" "-icanon -echo "
# Two stops at once, the second while the first is handled: stopped in the
# terminal's own mode all the same, and raw again on continuing.
pid=$(pgrep -P "$(tmux -L "$socket" display -p '#{pane_pid}')" | head -n 1)
kill -TSTP "$pid"
kill -TSTP "$pid"
expect_mode "stopped twice" "icanon echo "
tmux -L "$socket" send-keys "fg" Enter
expect_mode "continued again" "-icanon -echo "
tmux -L "$socket" send-keys q
expect_mode "ended" "icanon echo "
exit $fail
