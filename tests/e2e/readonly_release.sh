#!/usr/bin/env bash
# A release folder that the player may not write (a read-only medium, a
# folder installed by root), played in that folder by a player who is not
# root: the whole adventure is saved in the player's own data folder (made
# with mode 0700), one line says where the first time, the release folder
# is left as it was, and the next start finds the hero there.
# Arguments: the field program, the shipped data folder, the strong hero's
# data folder.
set -u
field=$(realpath "$1")
data=$(realpath "$2")
strong=$(realpath "$3")
export LANG=C.UTF-8 LC_ALL=C.UTF-8
work=$(realpath "$(mktemp -d)")
socket=""
trap 'for run in first second; do tmux -L "readonly_release_$$_$run" kill-server 2>/dev/null; done; chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
chmod 755 "$work"
mkdir "$work/game" "$work/home"
cp "$field" "$data"/* "$work/game/"
cp "$strong/Hero_Status_Info.txt" "$work/game/"
chmod -R a-w "$work/game"
as_player=""
if [ "$(id -u)" = 0 ]; then  # root writes anything: play as nobody
  chown 65534 "$work/home"
  as_player="setpriv --reuid=65534 --regid=65534 --clear-groups --"
fi
player="$work/home/data/chess-battle"
listing() { (cd "$work/game" && stat -c '%n %a %U %s %y' . ./* && sha256sum ./*); }
listing >"$work/before"
fail=0

# play LOG: the field in the release folder, its output recorded byte by
# byte; Enter at each closing prompt until the program ends (or q once the
# field shows, with "q" as the second argument, noting the level it shows).
play() {
  rm -f "$work/status"
  harness_failed=0
  # A server of its own, a new name for each run: a server that is still
  # going away never takes the new session's place.
  socket="readonly_release_$$_${1%.log}"
  # The field waits for the recording: it starts once the pane is piped. A
  # server that fails to start (tmux says "server exited unexpectedly" now
  # and then on a busy machine) is started again.
  local tries
  for tries in 1 2 3 4 5; do
    tmux -L "$socket" -f /dev/null new-session -d -x 80 -y 30 -c "$work/game" \
      "while [ ! -e '$work/$1' ]; do sleep 0.05; done; env XDG_DATA_HOME='$work/home/data' $as_player ./field; echo \$? > '$work/status'; sleep 600" &&
      break
    tmux -L "$socket" kill-server 2>/dev/null
    [ "$tries" = 5 ] && { echo "tmux did not start"; return 1; }
  done
  tmux -L "$socket" pipe-pane -o "cat >> '$work/$1'" || { echo "the pane is not recorded"; return 1; }
  for _ in $(seq 1 100); do [ -e "$work/$1" ] && break; sleep 0.05; done
  for _ in $(seq 1 1500); do
    [ -s "$work/status" ] && return 0
    local screen
    screen=$(tmux -L "$socket" capture-pane -p) || { harness_failed=1; return 1; }
    if [[ "$screen" == *"Enemy View"* || "$screen" == *"処理を続けるにはENTER"* ]]; then
      tmux -L "$socket" send-keys Enter  # the battle's turns, the closing prompt
    elif [ "${2:-}" = q ] && [[ "$screen" == *"q / Esc"* ]]; then
      capture_level=$(grep -o 'レベル : [0-9]*' <<<"$screen" | head -n 1)
      tmux -L "$socket" send-keys q
    fi
    sleep 0.2
  done
  echo "the field did not end:"
  tmux -L "$socket" capture-pane -p
  return 1
}

# A tmux server that goes away under the run (it happens on a busy machine,
# with nothing of the game's doing) is the harness failing, not the game:
# the run is made again from the start, the player's folder as it was.
attempt() {  # LOG [q]
  local tries
  for tries in 1 2 3; do
    play "$@" && return 0
    [ "$harness_failed" = 1 ] || return 1
    echo "tmux went away under the run; again"
    rm -rf "$work/home/data" "$work/$1"
  done
  return 1
}
attempt first.log || exit 1
[ "$(cat "$work/status")" = 0 ] || { echo "status $(cat "$work/status") after the adventure"; fail=1; }
grep -qF "六つの駒をすべて倒しました。" "$work/first.log" || { echo "the adventure did not end with the King"; fail=1; }
# The line as the terminal got it, the rows it ran over joined.
said=$(tr -d '\r\n' <"$work/first.log" | grep -oF "冒険の記録の保存先: $player" | wc -l)
[ "$said" = 1 ] || { echo "the line where the hero went was said $said times"; grep -a "保存先" "$work/first.log"; fail=1; }
listing >"$work/after"
cmp -s "$work/before" "$work/after" || { echo "the release folder changed:"; diff "$work/before" "$work/after"; fail=1; }
[ "$(stat -c %a "$player")" = 700 ] || { echo "the player's folder has mode $(stat -c %a "$player")"; fail=1; }
before=$(iconv -f CP932 -t UTF-8 "$work/game/Hero_Status_Info.txt" | sed -n 12p)
saved=$(iconv -f CP932 -t UTF-8 "$player/Hero_Status_Info.txt" 2>/dev/null | sed -n 12p)
[ -n "$saved" ] && [ "$saved" -gt "$before" ] ||
  { echo "the player's hero is at level '$saved', the release's at $before"; fail=1; }

# The next start reads the player's hero: the field shows its level; no
# line again.
capture_level=""
tmux -L "$socket" kill-server 2>/dev/null  # the first run's, done
attempt second.log q || exit 1
[ "$capture_level" = "レベル : $saved" ] || { echo "the next start shows '$capture_level', saved $saved"; fail=1; }
tr -d '\r\n' <"$work/second.log" | grep -qF "冒険の記録の保存先" && { echo "the line came again"; fail=1; }
exit $fail
