#!/usr/bin/env bash
# The field's pursuit in CPU time against a bare loop of 10 ms sleeps, on a
# pseudo-terminal (bench/pursuit_cpu.cpp): five rounds of five seconds, the
# shipped data with the Pawn an odd number of columns from the hero.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target field pursuit_cpu >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp gamedata/* "$work"/
cp tests/e2e/data_far/* "$work"/
build/bench/bench/pursuit_cpu "$PWD/build/bench/field" "$work" 5 5
