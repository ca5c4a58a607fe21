#!/usr/bin/env bash
# Installs what is missing, then configures and builds into build/.
# Arguments go to the configure step (e.g. -DMESAVIA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build -G Ninja "$@"
cmake --build build
