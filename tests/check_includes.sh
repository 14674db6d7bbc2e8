#!/usr/bin/env bash
# Game code reaches the engine through host/ only: no game or host file includes runtime/ or
# app/, nor climbs out of its folder to reach them. The build is the first fence (the game's
# include path holds only host/ and the game folders); this check is the second.
set -euo pipefail
cd "$(dirname "$0")/.."
bad=$(grep -rnE '#\s*include\s*[<"]((runtime|app)/|\.\./)' data flow play world menu monetization combat host 2>/dev/null || true)
if [[ -n "$bad" ]]; then
  echo "game or host code includes the runtime directly:"
  echo "$bad"
  exit 1
fi
echo "game code includes host/ only"
