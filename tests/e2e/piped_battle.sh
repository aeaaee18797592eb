#!/usr/bin/env bash
# The built program on the shipped data with standard input closed, empty, or
# full of arbitrary bytes: the battle runs to its closing prompt, status 0.
# Under LANG=C the same battle (the same clock, so the same seed) sends the
# very bytes it sends under C.UTF-8.
set -u
# faketime preloads its library; a sanitized build must not mind that its
# runtime comes after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
source "$(dirname "$0")/fixed_clock.sh"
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
# Output that cannot be written: one line on standard error, status 1.
for target in full closed; do
  if [ $target = full ]; then
    timeout 20 "$program" </dev/null >/dev/full 2>err.txt
  else
    timeout 20 "$program" </dev/null >&- 2>err.txt
  fi
  status=$?
  [ "$status" = 1 ] || { echo "output $target: exit status $status, expected 1"; fail=1; }
  [ "$(wc -l <err.txt)" = 1 ] && grep -qE '^battle: cannot write to standard output: ' err.txt ||
    { echo "output $target: standard error says:"; cat err.txt; fail=1; }
done
for locale in C C.UTF-8; do
  printf '\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n\n' |
    LANG=$locale LC_ALL=$locale at_fixed_clock "$program" >"out_$locale.txt"
done
grep -q '処理を続けるにはENTER' out_C.txt || { echo "LANG=C at a fixed clock: no battle"; fail=1; }
if ! cmp -s out_C.txt out_C.UTF-8.txt; then
  echo "LANG=C sends $(wc -c <out_C.txt) bytes, C.UTF-8 $(wc -c <out_C.UTF-8.txt); they differ"
  fail=1
fi
exit $fail
