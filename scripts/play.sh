#!/usr/bin/env bash
# Builds vyk (optimised, with the window) and plays the game in a window.
# Arguments go to vyk play (see vyk play --help), e.g. scripts/play.sh --stats
#
#   scripts/play.sh --web [--host ADDRESS] [--port N]
# builds the web version instead and serves it on 127.0.0.1 (or ADDRESS: 0.0.0.0 lets a phone on
# the same network open it) at the port it prints (N, or a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
if [[ "${1:-}" == "--web" ]]; then
  shift
  host=127.0.0.1 port=0
  while (($#)); do
    case "$1" in
      --host) host=${2:?--host needs an address}; shift 2 ;;
      --port) port=${2:?--port needs a number}; shift 2 ;;
      *) echo "play.sh --web: unknown option $1 (--host ADDRESS, --port N)" >&2; exit 2 ;;
    esac
  done
  scripts/web-build.sh
  exec node scripts/web-serve.js --host "$host" --port "$port"
fi
scripts/setup.sh window
cmake --preset release -DVYK_WINDOW=ON >/dev/null
cmake --build --preset release -j "$(nproc)" --target vyk
exec build/release/vyk play "$@"
