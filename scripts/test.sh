#!/usr/bin/env bash
# Builds vyk with the sanitizers and runs every test: unit tests, scenario scripts, scene checks.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j "$(nproc)"
jobs=$(nproc)
ctest --preset debug -j "$jobs"
