#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine (with its own Xvfb when no
# display is set): the table, then the goal ratios. Extra arguments go to the
# benchmark program, for example
#   scripts/bench.sh --benchmark_filter=Bare
#   scripts/bench.sh --benchmark_repetitions=3 --benchmark_display_aggregates_only=true
# A whole run takes about a minute and a half, most of it the batch of 1000
# images through the window.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DMESAVIA_BENCHMARKS=ON >/dev/null
cmake --build build --target batch_bench

exec build/wine-run build/bin/batch_bench.exe --benchmark_min_time=0.5 "$@"
