#!/usr/bin/env bash
# Builds vyk (optimised, with the window) and plays the game in a window.
# Arguments go to vyk play (see vyk play --help), e.g. scripts/play.sh --stats
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh window
cmake --preset release -DVYK_WINDOW=ON >/dev/null
cmake --build --preset release -j "$(nproc)" --target vyk
exec build/release/vyk play "$@"
