#!/usr/bin/env bash
# Builds vyk (optimised) and plays the headless demo scenario, echoing the game's log.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target vyk
exec build/release/vyk run --script scenes/demo.vyk --log "$@"
