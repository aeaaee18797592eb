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
# wait_prompt: until an interactive shell in the pane has shown its prompt.
wait_prompt() {
  for _ in $(seq 1 100); do
    [ -n "$(capture | tr -d ' \n')" ] && return 0
    sleep 0.05
  done
  return 1
}
# mode: the pane's terminal's line input and echo, as "icanon echo " or
# "-icanon -echo "; $tty names the pane's terminal.
mode() { stty -a -F "$tty" | grep -oE -- '(^| )-?icanon|(^| )-?echo( |$)' | tr -d ' ' | tr '\n' ' '; }
# expect_mode WHEN MODE: until the terminal is in the mode, within 3 s; else
# say so, set fail=1 and fail.
expect_mode() {
  local seen
  for _ in $(seq 1 60); do
    seen=$(mode)
    [ "$seen" = "$2" ] && return 0
    sleep 0.05
  done
  echo "$1: the terminal is '$seen', expected '$2'"
  fail=1
  return 1
}
