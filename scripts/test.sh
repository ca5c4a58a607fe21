#!/usr/bin/env bash
# Builds everything and runs every test, in a fresh Wine prefix, under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."

# The test command holds our code to no warnings at all.
bash scripts/build.sh -DMESAVIA_WERROR=ON

export WINEPREFIX="$PWD/build/wineprefix-test"
rm -rf "$WINEPREFIX" "$WINEPREFIX.lock"

# A Wine that cannot run 32-bit programs exits 0 and prints nothing: make sure
# the probe really ran before trusting any result.
probe="$(build/wine-run build/bin/wine_probe.exe || true)"
if [[ "$probe" != *"wine-probe: 32-bit program ran"* ]]; then
  echo "Wine does not run 32-bit programs here (is wine32:i386 installed?)" >&2
  exit 1
fi

xvfb-run -a -s "-screen 0 1024x768x24" \
  ctest --test-dir build --output-on-failure -j "$(nproc)" "$@"
