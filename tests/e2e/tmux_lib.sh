# Shared by the checks in tmux; source it once $socket names the server.
# capture [ARGS]: the pane's text (capture-pane ARGS), trailing blanks cut.
capture() { tmux -L "$socket" capture-pane -p "$@" | sed 's/ *$//'; }
# keys KEYS...: send-keys to the pane.
keys() { tmux -L "$socket" send-keys "$@"; }
# wait_for TEXT SECONDS: until the pane shows the text; else say so and fail.
wait_for() {
  for _ in $(seq 1 $(($2 * 20))); do
    capture | grep -qF -- "$1" && return 0
    sleep 0.05
  done
  echo "not seen within $2 s: $1"
  capture
  return 1
}
# wait_prompt: until an interactive shell in the pane has shown its prompt,
# within 10 s.
wait_prompt() {
  for _ in $(seq 1 200); do
    [ -n "$(capture | tr -d ' \n')" ] && return 0
    sleep 0.05
  done
  return 1
}
# mode: the pane's terminal's line input and echo, as "icanon echo " or
# "-icanon -echo "; $tty names the pane's terminal.
mode() { stty -a -F "$tty" | grep -oE -- '(^| )-?icanon|(^| )-?echo( |$)' | tr -d ' ' | tr '\n' ' '; }
# expect_mode WHEN MODE: until the terminal is in the mode, within 10 s; else
# say so, set fail=1 and fail.
expect_mode() {
  local seen
  for _ in $(seq 1 200); do
    seen=$(mode)
    [ "$seen" = "$2" ] && return 0
    sleep 0.05
  done
  echo "$1: the terminal is '$seen', expected '$2'"
  fail=1
  return 1
}

# A moment that passes too fast to catch by reading the pane back (a piece
# on its start square for about 130 ms) is checked from a recording of the
# pane's bytes, rendered afterwards by the tests' own terminal (pane_rows,
# whose path $PANE_ROWS gives; ctest sets it).
# record FILE: from now on the pane's bytes go to FILE (tmux pipe-pane), at
# the pane's present size; FILE.on exists once they do. A pane whose
# program must not start before that runs it after recorded_start.
record() {
  recording=$1
  recording_size=$(tmux -L "$socket" display -p '#{pane_width} #{pane_height}')
  : >"$recording"
  tmux -L "$socket" pipe-pane -O "cat >> '$recording'"
  touch "$recording.on"
}
# recorded_start FILE: a command line that waits until record FILE has begun.
recorded_start() { printf 'until [ -e %q ]; do sleep 0.01; done;' "$1.on"; }
# rows_of ROW: each text the row came to show, as recorded so far, in order.
rows_of() { "${PANE_ROWS:?the path of pane_rows}" $recording_size "$1" <"$recording"; }
# ever_began ROW TEXT: the row, as recorded so far, once began with the text.
ever_began() { rows_of "$1" | awk -v p="$2" 'index($0, p) == 1 { f = 1 } END { exit !f }'; }
# wait_began ROW TEXT SECONDS: until the recording shows the row once began
# with the text; else say so, show what the row came to show, and fail.
wait_began() {
  for _ in $(seq 1 $(($3 * 20))); do
    ever_began "$1" "$2" && return 0
    sleep 0.05
  done
  echo "row $1 never began with '$2' within $3 s; it showed:"
  rows_of "$1" | tail -n 20
  return 1
}
# wait_picture FILE ROWS SECONDS: until the pane's first ROWS rows are the
# picture in FILE; else show how they differ (< seen, > expected) and fail.
wait_picture() {
  for _ in $(seq 1 $(($3 * 20))); do
    [ "$(capture | head -n "$2")" = "$(cat "$1")" ] && return 0
    sleep 0.05
  done
  echo "the picture differs from $1 (< seen, > expected):"
  diff <(capture | head -n "$2") "$1"
  return 1
}
# wait_last_line TEXT SECONDS: until the lowest row written ends with TEXT.
wait_last_line() {
  local last
  for _ in $(seq 1 $(($2 * 20))); do
    last=$(capture | grep -v '^$' | tail -n 1)
    [[ "$last" == *"$1" ]] && return 0
    sleep 0.05
  done
  echo "the line shows '$last', expected it to end in $1"
  return 1
}
