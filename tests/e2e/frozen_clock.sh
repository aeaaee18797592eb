#!/usr/bin/env bash
# The piped battle on the shipped data under a clock that stands still, the
# calendar and the monotonic clock alike (as `faketime -f` holds them): every
# pause ends, the battle comes to its closing prompt, and it sends the very
# bytes it sends at the same calendar second with the monotonic clock
# running (so the same seed), every frame as drawn.
# With `field FIELD DATA SILENT_TERMINAL`: the field on a terminal that does
# not answer its question of how wide a character is, under the same clock,
# where the Pawn pursues for good: the question's wait ends, the map stands,
# a lone Escape ends the field (status 0), and so does the wait for a late
# answer on the way out.
set -u
# faketime preloads its library; a sanitized build must not mind that its
# runtime comes after it.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
if [ "$1" = field ]; then
  program=$(realpath "$2")
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cp "$3"/* "$work"/
  cp "$(dirname "$0")"/data_far/* "$work"/
  # Each wait takes at most a second; one that never ends meets the timeouts.
  timeout 50 "$4" "$work" 'q / Esc' faketime -f '2024-01-01 00:00:00' "$program" ||
    { echo "the field under a clock that stands still did not come through"; exit 1; }
  exit 0
fi
program=$(realpath "$1")
data=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$data"/* "$work"/
cd "$work" || exit 1
answers() { for _ in $(seq 1 40); do echo; done; }
fail=0
# The pauses take about half a second; a pause that never ends meets the timeout.
answers | timeout 20 faketime -f '2024-01-01 00:00:00' "$program" >frozen.txt 2>err.txt
status=${PIPESTATUS[1]}
[ "$status" = 0 ] || { echo "a clock that stands still: exit status $status ($(wc -c <frozen.txt) bytes)"; fail=1; }
[ -s err.txt ] && { echo "a clock that stands still: standard error says:"; cat err.txt; fail=1; }
answers | FAKETIME_DONT_FAKE_MONOTONIC=1 timeout 20 faketime -f '2024-01-01 00:00:00' \
  "$program" >running.txt
grep -q '処理を続けるにはENTER' running.txt || { echo "the running clock: no closing prompt"; fail=1; }
if ! cmp -s frozen.txt running.txt; then
  echo "a clock that stands still sends $(wc -c <frozen.txt) bytes, a running one $(wc -c <running.txt); they differ"
  fail=1
fi
exit $fail
