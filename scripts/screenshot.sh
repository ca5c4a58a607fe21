#!/usr/bin/env bash
# Photographs the main window: starts build/bin/mesavia.exe under Wine on a
# private Xvfb screen, inside a Wine desktop window (which draws the window's
# frame and caption, as no window manager runs there), saves the screen as a
# PNG (default build/screenshot.png), then ends the program it started.
set -euo pipefail
cd "$(dirname "$0")/.."

out="$(realpath -m "${1:-build/screenshot.png}")"
wait_seconds="${MESAVIA_SCREENSHOT_WAIT:-8}"
program="$(realpath build/bin/mesavia.exe)"

xvfb-run -a -s "-screen 0 640x480x24" bash -c '
  set -euo pipefail
  build/wine-run explorer "/desktop=Mesavia,640x480" "Z:${1//\//\\}" &
  desktop=$!
  sleep "$2"
  import -window root "$3"
  kill "$desktop"
  wait "$desktop" 2>/dev/null || true
' screenshot "$program" "$wait_seconds" "$out"
echo "$out"
