#!/usr/bin/env bash
# Photographs the main window: starts build/bin/mesavia.exe under Wine on a
# private Xvfb screen, saves the screen as a PNG (default
# build/screenshot.png), then ends the program it started.
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(realpath -m "${1:-build/screenshot.png}")"
wait_seconds="${MESAVIA_SCREENSHOT_WAIT:-8}"

xvfb-run -a -s "-screen 0 800x600x24" bash -c '
  set -euo pipefail
  build/wine-run build/bin/mesavia.exe &
  program=$!
  sleep "$1"
  import -window root "$2"
  kill "$program"
  wait "$program" 2>/dev/null || true
' screenshot "$wait_seconds" "$out"
echo "$out"
