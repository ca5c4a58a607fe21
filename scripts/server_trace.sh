#!/usr/bin/env bash
# Counts the Wine server requests of a 100-image batch through the real main
# window, by request name, per image: the window's loop (from the first image
# to the last file, marked in the trace by the benchmark) of
# BM_WindowVsBare/images:100, run once with WINEDEBUG=+server on its own Xvfb
# with openbox, in a Wine prefix of its own (build/trace-prefix), so that the
# server that traces is the one this run starts. The whole trace stays in
# build/server-trace.txt.
set -euo pipefail
cd "$(dirname "$0")/.."

cmake -S . -B build -G Ninja -DMESAVIA_BENCHMARKS=ON >/dev/null
cmake --build build --target batch_bench >/dev/null

trace=build/server-trace.txt
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  sleep 1
  status=0
  WINEPREFIX="$PWD/build/trace-prefix" wineserver -w 2>/dev/null || true
  WINEPREFIX="$PWD/build/trace-prefix" WINEDEBUG=+server \
    build/wine-run build/bin/batch_bench.exe \
    "--benchmark_filter=BM_WindowVsBare/images:100/" 2>"$1" >/dev/null || status=$?
  kill "$wm" 2>/dev/null || true
  exit "$status"' trace "$trace"

# Requests are the lines "<thread>: <name>( ... )"; replies read "<name>() = ...".
awk -v images=100 '
  /add_atom\(.*mesavia-loop-start/ { inside = 1; next }
  /add_atom\(.*mesavia-loop-finish/ { inside = 0; next }
  inside && match($0, /^[0-9a-f]+: [a-z_0-9]+\(/) && $0 !~ /^[0-9a-f]+: [a-z_0-9]+\(\) = / {
    name = substr($0, RSTART, RLENGTH - 1); sub(/^[0-9a-f]+: /, "", name)
    count[name]++; total++
  }
  END {
    for (name in count) printf "%8.2f  %s\n", count[name] / images, name
    printf "%8.2f  requests per image in all\n", total / images
  }' "$trace" | sort -rn
