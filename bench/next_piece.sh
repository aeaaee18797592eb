#!/usr/bin/env bash
# The time from the closing prompt's Enter after a victory to the next piece
# standing on the map, on a pseudo-terminal, the shipped data and a hero that
# wins every battle with one blow. Usage: bash bench/next_piece.sh [RUNS]
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target field next_piece_bench >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp gamedata/* "$work"/
cp tests/e2e/data_strong/* "$work"/
build/bench/bench/next_piece_bench "$PWD/build/bench/field" "$work" "${1:-6}"
