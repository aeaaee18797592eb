#!/usr/bin/env bash
# The programs on a terminal that says it is dumb (TERM=dumb, as an editor's
# shell or a log sets it), on a pseudo-terminal made by script(1):
#   - the battle plays as on a pipe: at a fixed clock it sends the very bytes
#     it sends to a pipe (but for the carriage return the terminal adds
#     before each line feed), no question to the terminal, no cursor hidden;
#   - the field says in one line that it cannot draw there and ends with
#     status 2, touching no file;
#   - with TERM unset the battle owns the terminal as on any other: it asks
#     how the terminal shows ■ and hides the cursor while it draws.
# Arguments: the battle program, the field program, the shipped data folder.
set -u
# faketime preloads its library; a sanitized build must not mind that its
# runtime comes after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
battle=$(realpath "$1")
field=$(realpath "$2")
data=$(realpath "$3")
source "$(dirname "$0")/fixed_clock.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work" || exit 1
fail=0

# on_pty TERM-or-"unset" COMMAND: runs the command on a new pseudo-terminal,
# with Ctrl-D typed on it (the end of the input on a terminal in its own
# mode, an empty line's Ctrl-D in the program's), what it shows on stdout.
on_pty() {
  local term=$1
  shift
  if [ "$term" = unset ]; then
    printf '\004' | env -u TERM timeout 30 script -qec "$*" /dev/null
  else
    printf '\004' | TERM=$term timeout 30 script -qec "$*" /dev/null
  fi
}

: | at_fixed_clock "$battle" >piped.txt
on_pty dumb "$(declare -f at_fixed_clock); at_fixed_clock '$battle'" >dumb.txt
status=$?
[ "$status" = 0 ] || { echo "battle, TERM=dumb: status $status, expected 0"; fail=1; }
grep -q '処理を続けるにはENTER' piped.txt || { echo "the piped battle did not end"; fail=1; }
if ! cmp -s <(tr -d '\r' <dumb.txt) <(tr -d '\r' <piped.txt); then
  echo "battle, TERM=dumb: $(wc -c <dumb.txt) bytes, not the $(wc -c <piped.txt) sent to a pipe"
  fail=1
fi
for escape in '\x1b\[6n' '\x1b\[\?25l'; do
  if grep -qaP "$escape" dumb.txt; then echo "battle, TERM=dumb: sends $escape"; fail=1; fi
done

before=$(ls -l --time-style=full-iso)
on_pty dumb "'$field'" >field.txt
status=$?
[ "$status" = 2 ] || { echo "field, TERM=dumb: status $status, expected 2"; fail=1; }
[ "$(tr -d '\r' <field.txt)" = "field: the terminal cannot move its cursor (TERM=dumb)" ] ||
  { echo "field, TERM=dumb: it showed:"; cat -v field.txt; fail=1; }
rm field.txt
[ "$(ls -l --time-style=full-iso)" = "$before" ] || { echo "field, TERM=dumb: a file was touched"; fail=1; }

on_pty unset "'$battle'" >unset.txt
status=$?
[ "$status" = 0 ] || { echo "battle, TERM unset: status $status, expected 0"; fail=1; }
for escape in '\x1b\[6n' '\x1b\[\?25l'; do
  grep -qaP "$escape" unset.txt || { echo "battle, TERM unset: does not send $escape"; fail=1; }
done
exit $fail
