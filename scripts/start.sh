#!/usr/bin/env bash
# Builds the program and starts it under Wine.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/build.sh
exec build/wine-run build/bin/mesavia.exe
