#!/usr/bin/env bash
# Whole campaigns of the adventure on a data folder (the shipped one unless
# given): how often a new hero beats the Pawn, how often each piece falls to
# a hero who has just beaten the one before, and in which run the King falls.
# Usage: bash bench/campaign.sh [DATA_DIR [CAMPAIGNS [SEED [enter|sensible]]]]
set -euo pipefail
cd "$(dirname "$0")/.."
data=$(realpath "${1:-gamedata}")
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j 6 --target campaign_bench >/dev/null
build/bench/bench/campaign_bench "$data" "${2:-1000}" "${3:-1}" ${4:+"$4"}
