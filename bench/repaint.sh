#!/usr/bin/env bash
# The time from a continue after a stop to the repainted field.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target field repaint_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp gamedata/* "$work"/
cp tests/e2e/data_far/* "$work"/  # a Pawn that never reaches the hero
build/bench/bench/repaint_bench "$PWD/build/bench/field" "$work"
