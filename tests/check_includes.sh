#!/usr/bin/env bash
# Game code reaches the engine through host/ only: no game or host file includes runtime/ or
# app/, nor climbs out of its folder to reach them. The build is the first fence (the game's
# include path holds only host/ and the game folders); this check is the second.
#
# The game folders also stand on one another in a floor order (docs/architecture.md): a folder
# includes only itself and the folders below it, except for the includes listed in `upward`.
set -euo pipefail
cd "$(dirname "$0")/.."
# The game folders, in their floors, lowest first (the build lists the same, VYK_GAME_DIRS).
floors=(data monetization menu flow play combat world)
bad=$(grep -rnE '#\s*include\s*[<"]((runtime|app)/|\.\./)' "${floors[@]}" host 2>/dev/null || true)
if [[ -n "$bad" ]]; then
  echo "game or host code includes the runtime directly:"
  echo "$bad"
  exit 1
fi
echo "game code includes host/ only"

# The includes that run up a floor: the static instances of one room that a lower one reads.
upward=(
  "combat/ChooseGun.cpp world/SiitingCar.h"
  "menu/GamePlayGunSelection.cpp combat/Characters.h"
  "menu/FreeModeCars.cpp play/GameManager.h"
  "menu/FreeModeCars.cpp world/SiitingCar.h"
  "monetization/AdsManager.cpp menu/MainMenuPopUp.h"
)
declare -A floor_of
for i in "${!floors[@]}"; do floor_of[${floors[$i]}]=$i; done
folders=$(IFS='|'; echo "${floors[*]}")

up=""
while IFS=: read -r file line text; do
  [[ -z "$file" ]] && continue
  header=$(sed -E 's/.*#\s*include\s*"([^"]+)".*/\1/' <<<"$text")
  from=${file%%/*}
  to=${header%%/*}
  (( ${floor_of[$to]} <= ${floor_of[$from]} )) && continue
  allowed=no
  for pair in "${upward[@]}"; do
    [[ "$pair" == "$file $header" ]] && allowed=yes
  done
  [[ $allowed == yes ]] || up+="$file:$line: $from/ includes $header, a floor up"$'\n'
done < <(grep -rnE "#\s*include\s*\"($folders)/" "${floors[@]}" 2>/dev/null || true)
if [[ -n "$up" ]]; then
  echo "game code includes a folder above its own (floors, lowest first: ${floors[*]}):"
  printf '%s' "$up"
  echo "(an include the game's rules need goes into the list 'upward' of tests/check_includes.sh"
  echo " and docs/architecture.md)"
  exit 1
fi
# A listed include that is gone leaves its allowance behind: the list and the docs' table go too.
for pair in "${upward[@]}"; do
  read -r file header <<<"$pair"
  if ! grep -qE "^\s*#\s*include\s*\"$header\"" "$file" 2>/dev/null; then
    echo "$file no longer includes $header: drop it from 'upward' here and from docs/architecture.md"
    exit 1
  fi
done
echo "game folders include only their own floor and those below, and the ${#upward[@]} listed"
