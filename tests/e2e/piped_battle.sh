#!/usr/bin/env bash
# The built program on the shipped data with standard input closed, empty, or
# full of arbitrary bytes: the battle runs to its closing prompt, status 0.
set -u
program=$(realpath "$1")
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work" || exit 1
fail=0
run() {  # name, then the command that feeds standard input
  local name=$1
  shift
  "$@" | timeout 20 "$program" >out.txt 2>err.txt
  local status=${PIPESTATUS[1]}
  if [ "$status" -ne 0 ]; then echo "$name: exit status $status"; fail=1; fi
  if ! grep -q '処理を続けるにはENTER' out.txt; then echo "$name: no closing prompt"; fail=1; fi
  if ! grep -qE '相手を倒しました。|主人公の負けです。' out.txt; then echo "$name: no outcome"; fail=1; fi
  if [ -s err.txt ]; then echo "$name: stderr:"; cat err.txt; fail=1; fi
}
run empty true
run enter_lines printf '\n\n\n\n\n\n\n\n\n\n'
run random_bytes head -c 4096 /dev/urandom
timeout 20 "$program" <&- >out.txt 2>err.txt
status=$?
if [ "$status" -ne 0 ]; then echo "closed stdin: exit status $status"; fail=1; fi
grep -q '処理を続けるにはENTER' out.txt || { echo "closed stdin: no closing prompt"; fail=1; }
exit $fail
