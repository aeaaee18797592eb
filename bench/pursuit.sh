#!/usr/bin/env bash
# PursuitWait with no keys: wall time against 130 ms, its CPU share, and its
# CPU against a bare loop of as many 10 ms sleeps.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target pursuit_bench >/dev/null
sleep 10 | build/bench/bench/pursuit_bench
