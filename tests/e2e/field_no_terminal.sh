#!/usr/bin/env bash
# The field without a terminal, from /dev/null or a pipe: one line on
# standard error, status 2, nothing on standard output, no file touched.
set -u
program=$(realpath "$1")
data=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work" || exit 1
before=$(ls -l --time-style=full-iso)
fail=0
for how in null pipe; do
  if [ $how = null ]; then
    "$program" </dev/null >out.txt 2>err.txt
  else
    echo x | "$program" >out.txt 2>err.txt
  fi
  status=$?
  [ "$status" = 2 ] || { echo "$how: exit status $status, expected 2"; fail=1; }
  [ ! -s out.txt ] || { echo "$how: standard output:"; cat out.txt; fail=1; }
  [ "$(cat err.txt)" = "field: standard input and output must be a terminal" ] ||
    { echo "$how: standard error:"; cat err.txt; fail=1; }
  rm out.txt err.txt
done
[ "$(ls -l --time-style=full-iso)" = "$before" ] || { echo "a file was touched"; fail=1; }
exit $fail
