# Shared by the checks that compare two battles: the battle's seed is the
# second at which it reads the calendar clock, so a run "at a fixed clock"
# must find that clock standing still, whenever and however slowly it gets
# to read it (wine takes a second or two to start a program, more on a busy
# machine). at_fixed_clock COMMAND...: runs the command with the calendar
# clock frozen at 2026-01-01 12:00:00.000 and the monotonic clock running,
# so that the battle's pauses still pass.
at_fixed_clock() { FAKETIME_DONT_FAKE_MONOTONIC=1 faketime -f '2026-01-01 12:00:00' "$@"; }
