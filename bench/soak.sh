#!/usr/bin/env bash
# Battles per second and memory across the 10,000-battle soak, as built and
# under the sanitizers.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build/bench -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build/bench -j "$(nproc)" --target soak_bench >/dev/null
echo "release: $(build/bench/bench/soak_bench 2>&1)"
cmake -S . -B build/bench-sanitize -DCMAKE_BUILD_TYPE=Debug -DGAME_SANITIZE=ON >/dev/null
cmake --build build/bench-sanitize -j "$(nproc)" --target soak_bench >/dev/null
echo "sanitized: $(build/bench-sanitize/bench/soak_bench 2>&1)"
