#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine: the table, then the goal
# ratios. Extra arguments go to the benchmark program, for example
#   scripts/bench.sh --benchmark_filter=BM_Bare
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DMESAVIA_BENCHMARKS=ON >/dev/null
cmake --build build --target batch_bench

# A short minimum time per benchmark keeps the whole run within a minute or
# two; the batches of 1000 images run once each.
exec build/wine-run build/bin/batch_bench.exe --benchmark_min_time=0.3 "$@"
