#!/usr/bin/env bash
# Game code reaches the engine through host/ only: no game file includes runtime/ or app/.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '#include\s+"(runtime|app)/' data flow play world menu monetization combat host 2>/dev/null || true)
if [[ -n "$bad" ]]; then
  echo "game or host code includes the runtime directly:"
  echo "$bad"
  exit 1
fi
echo "game code includes host/ only"
