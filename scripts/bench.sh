#!/usr/bin/env bash
# Builds the benchmarks and runs them under Wine on their own Xvfb: first
# everything with a lightweight window manager (openbox) on that X server,
# the table and then each ratio beside its goal; then the run's fixed cost
# again without a window manager, where Wine waits for one after every box.
# Extra arguments go to the first run, for example
#   scripts/bench.sh --benchmark_filter=Bare
#   scripts/bench.sh --benchmark_repetitions=3 --benchmark_display_aggregates_only=true
# A whole run takes about six minutes, most of it the batches of 1000 and
# 10000 images through the window and their bare counterparts. Then the
# whole-file save, the sheet program's benchmarks (the check of its cards
# again on one core) and its window's preview.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DMESAVIA_BENCHMARKS=ON >/dev/null
cmake --build build --target batch_bench save_bench folha_bench previa_bench

screen=(-a -s "-screen 0 1024x768x24")

echo "== with a window manager (openbox)"
xvfb-run "${screen[@]}" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  build/wine-run build/bin/batch_bench.exe --benchmark_min_time=0.5 "$@" || status=$?
  kill "$wm" 2>/dev/null || true
  exit "$status"' bench "$@"

echo
echo "== without a window manager: the run's fixed cost"
xvfb-run "${screen[@]}" build/wine-run build/bin/batch_bench.exe \
  --benchmark_filter=BM_WindowFixedCost

echo
echo "== whole-file saves (temporary name, then the move) and the clearing"
build/wine-run build/bin/save_bench.exe

echo
echo "== the sheet of 1000 cards against the batch of its images"
echo "   goals: folha_por_lote below 1, bytes_por_cartao below 3072, conferencia_por_folha at most 0.15, logotipo_por_folha at most 1.2"
build/wine-run build/bin/folha_bench.exe
echo "   the check on one core (one reading thread): conferencia_por_folha at most 0.25"
taskset -c 0 build/wine-run build/bin/folha_bench.exe --benchmark_filter=FolhaComEsemConferencia

echo
echo "== the sheet window's preview redrawn after an option changes"
echo "   goal: RedrawAfterAnOption/zoom:0 at most 30 ms, /zoom:2 at most 100 ms"
xvfb-run "${screen[@]}" build/wine-run build/bin/previa_bench.exe
