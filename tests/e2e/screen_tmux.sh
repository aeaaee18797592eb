#!/usr/bin/env bash
# The built battle program in a real terminal (tmux, 80 columns, UTF-8): the
# screen must stand as the expected picture, rows 0 to 11; then Enter until
# the battle ends, the closing prompt after the last message, exit status 0.
# Arguments: the program, the shipped data folder, a folder whose files
# replace shipped ones (or -), the expected picture, and the program's
# locale (C.UTF-8 unless given; the terminal is UTF-8 either way).
set -u
program=$(realpath "$1")
data=$2
overlay=$3
expected=$4
locale=${5:-C.UTF-8}
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(mktemp -d)
socket="screen_test_$$"
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
cp "$data"/* "$work"/
[ "$overlay" = - ] || cp "$overlay"/* "$work"/

tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 40 -c "$work" \
  "LANG=$locale LC_ALL=$locale '$program'; echo \$? > '$work/status'; sleep 60"
tmux -L "$socket" set-option -g history-limit 5000 >/dev/null

source "$(dirname "$0")/tmux_lib.sh"

# The screen comes to stand as the picture (and stays: the program waits
# for Enter), within 30 s however busy the machine.
fail=0
wait_picture "$expected" 12 30 || fail=1

for _ in $(seq 1 200); do
  [ -f "$work/status" ] && break
  tmux -L "$socket" send-keys Enter
  sleep 0.05
done
if [ ! -f "$work/status" ]; then
  echo "the program did not end"
  exit 1
fi
for _ in $(seq 1 40); do  # the last output reaches the pane after the status file
  capture -S - | grep -qF '処理を続けるにはENTER' && break
  sleep 0.05
done
status=$(cat "$work/status")
[ "$status" = 0 ] || { echo "exit status $status"; fail=1; }
# The prompt continues right after the last message (or its level).
text=$(capture -S -)
last=$(printf '%s\n' "$text" | grep -n '処理を続けるにはENTER' | tail -n 1)
if [ -z "$last" ]; then
  echo "no closing prompt"
  fail=1
else
  line=${last%%:*}
  before=$(printf '%s\n' "$text" | sed -n "$((line - 1)),${line}p")
  if ! printf '%s\n' "$before" | grep -qE '主人公の負けです。|を獲得しました。|^レベル : [0-9]+処理を続けるにはENTER'; then
    echo "the closing prompt does not follow the last message:"
    printf '%s\n' "$before"
    fail=1
  fi
fi
exit $fail
