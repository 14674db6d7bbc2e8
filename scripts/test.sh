#!/usr/bin/env bash
# Builds vyk and runs every test: unit tests and scenario scripts under AddressSanitizer and
# UndefinedBehaviorSanitizer, the scene check, a bounded fuzzing run of the scene loader, the
# window's screenshots under Xvfb (with the same sanitizer build), and the web build with its
# checks (every scenario script in Node, the page in headless Chromium; VYK_WEB=0 leaves them out).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh window fuzz
jobs=$(nproc)

cmake --preset debug >/dev/null
cmake --build --preset debug -j "$jobs"
ctest --preset debug -j "$jobs"

FUZZ_SECONDS=${FUZZ_SECONDS:-60} tests/fuzz/run.sh
# The window's pictures with the sanitizer build just made: no second build of the whole game.
VYK=build/debug/vyk tests/window/run.sh

if [[ "${VYK_WEB:-1}" != 0 ]]; then
  # The libraries come from the cache outside the tree (built once: scripts/web-deps.sh).
  scripts/web-build.sh
  tests/web/node-scenarios.sh
  (cd tests/web && npm ci --no-audit --no-fund --loglevel=error)
  node tests/web/browser.js
fi
