#!/usr/bin/env bash
# A wipe's wall time against its 19 pauses of 30 ms (median of seven of each).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target wipe_bench >/dev/null
LANG=C.UTF-8 build/bench/bench/wipe_bench >/dev/null
