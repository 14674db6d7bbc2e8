#!/usr/bin/env bash
# Builds the web version: its libraries into the cache outside the tree (scripts/web-deps.sh,
# fast once they are there), then the site (build/web/site: the page, the game's code and its
# scenes) and vyk.js, the headless runtime for Node.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/web-deps.sh >/dev/null
export NODE_PATH=/usr/share/nodejs
cmake --preset web >/dev/null
cmake --build --preset web -j "$(nproc)"
