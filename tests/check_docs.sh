#!/usr/bin/env bash
# The docs follow the code. Every host/ header has its row in the table from header to
# implementation in docs/architecture.md, and every file of the runtime's core is named there;
# every file or folder of the tree that a page names (`runtime/kits/tween.cpp`,
# `runtime/world.*`, `scripts/city/`) is there; every script command is on docs/scenarios.md and
# every key of the window on docs/window.md; the floors' tables of docs/architecture.md are what
# tests/check_includes.sh holds. A move, a rename or an addition that leaves a page behind fails
# here.
set -euo pipefail
cd "$(dirname "$0")/.."
fail=0

# The header table: from its heading to the next heading.
table=$(awk '/^### From a `host\/` header/ {on = 1; next} on && /^#/ {exit} on' docs/architecture.md)
if [[ -z "$table" ]]; then
  echo "docs/architecture.md: no table from host/ header to implementation"
  exit 1
fi
for h in host/*.h; do
  if ! grep -q "^| \`$h\` |" <<<"$table"; then
    echo "docs/architecture.md: $h has no row in the header table"
    fail=1
  fi
done
while read -r h; do
  [[ -e "$h" ]] || { echo "docs/architecture.md: the header table names $h, which is gone"; fail=1; }
done < <(grep -o '^| `host/[^`]*`' <<<"$table" | cut -d'`' -f2)
# A row may name files by their bare names after their folder (`runtime/kits/vehicles/`:
# `car.cpp`, `kit.*`).
while IFS= read -r row; do
  folder=$(grep -oE '`runtime/[A-Za-z0-9_/]*/`' <<<"$row" | head -1 | tr -d '`' || true)
  [[ -n "$folder" ]] || continue
  while read -r name; do
    # shellcheck disable=SC2206
    matches=($folder$name)
    [[ -e "${matches[0]}" ]] || { echo "docs/architecture.md: the header table names $folder$name, which is gone"; fail=1; }
  done < <(grep -oE '`[A-Za-z0-9_]+\.[a-z*]+`' <<<"$row" | tr -d '`')
done <<<"$table"

# Every file of the runtime's core (runtime/ itself) is named on docs/architecture.md, by its
# path or as `runtime/NAME.*`.
for f in runtime/*.cpp runtime/*.h; do
  if ! grep -qF "\`$f\`" docs/architecture.md && ! grep -qF "\`${f%.*}.*\`" docs/architecture.md; then
    echo "docs/architecture.md: the core's $f is named nowhere"
    fail=1
  fi
done

# Paths the pages name, in backquotes, under a folder of the tree. A name with a * is a pattern
# (`runtime/world.*`, `tests/scenarios/city/goto-*.vyk`) and must match something.
roots='host|runtime|app|scripts|tests|bench|docs|scenes|cmake|data|flow|play|world|menu|monetization|combat'
for page in README.md docs/*.md; do
  while read -r path; do
    # shellcheck disable=SC2206
    matches=($path)
    if [[ ! -e "${matches[0]}" ]]; then
      echo "$page: names $path, which is not in the tree"
      fail=1
    fi
  done < <(grep -oE "\`($roots)/[A-Za-z0-9_.*/-]*\`" "$page" | tr -d '`' | sort -u)
done

# Every command and expectation of the script language is on its page: `NAME ...`, or
# `expect NAME ...` (the expectation of no name, `expect T.field ...`, is the page's own).
while read -r kind name; do
  if [[ $kind == Command ]]; then pattern="\`$name[ \`]"; else pattern="\`expect $name[ \`]"; fi
  if ! grep -qE "$pattern" docs/scenarios.md; then
    [[ $kind == Command ]] && what="the command" || what="the expectation"
    echo "docs/scenarios.md: $what '$name' (app/scenario/) is not on the page"
    fail=1
  fi
done < <(grep -rhE '^\s*(static\s+)?(app::)?Scenario(Command|Expectation) \w+\("' app/scenario |
           sed -nE 's/.*Scenario(Command|Expectation) \w+\("([^"]+)".*/\1 \2/p' | sort -u)

# Every key of the window's key table has its row in docs/window.md: the key and its control.
while IFS='|' read -r control label; do
  if ! grep -F "\`$control\`" docs/window.md | grep -qE "^\| ([^|]*[ ,/])?$label([ ,/][^|]*)? \|"; then
    echo "docs/window.md: no row for the key $label ($control) of app/window/input.cpp"
    fail=1
  fi
done < <(sed -nE 's/.*Bind\(SDL_SCANCODE_[A-Z0-9_]+, C::([A-Za-z0-9]+), "([^"]+)"\).*/\1|\2/p' \
           app/window/input.cpp)

# The game's floors and the includes allowed up a floor: docs/architecture.md's tables say what
# tests/check_includes.sh holds, in the same order of floors, and the build's game folders are
# those floors.
script_floors=$(sed -nE 's/^floors=\((.*)\)$/\1/p' tests/check_includes.sh)
doc_floors=$(sed -nE 's/^\| [0-9]+ \| `([a-z]+)\/` \|.*/\1/p' docs/architecture.md | paste -sd' ')
if [[ "$script_floors" != "$doc_floors" ]]; then
  echo "docs/architecture.md: the floors are '$doc_floors', tests/check_includes.sh has '$script_floors'"
  fail=1
fi
build_dirs=$(sed -nE 's/^set\(VYK_GAME_DIRS (.*)\)$/\1/p' CMakeLists.txt | tr ' ' '\n' | sort | paste -sd' ')
if [[ "$build_dirs" != "$(tr ' ' '\n' <<<"$script_floors" | sort | paste -sd' ')" ]]; then
  echo "CMakeLists.txt: VYK_GAME_DIRS ($build_dirs) are not the floors of tests/check_includes.sh"
  fail=1
fi
script_up=$(sed -nE '/^upward=\(/,/^\)/ s/^ *"([^ ]+) ([^"]+)"$/\1 \2/p' tests/check_includes.sh | sort)
doc_up=$(awk '/^\| file \| includes \|/ {on = 1; next} on && !/^\|/ {exit} on' docs/architecture.md |
         while IFS='|' read -r _ file includes _; do
           file=$(grep -oE '`[^`]+`' <<<"$file" | tr -d '`')
           for h in $(grep -oE '`[^`]+`' <<<"$includes" | tr -d '`'); do echo "$file $h"; done
         done | sort)
if [[ -z "$script_up" || "$script_up" != "$doc_up" ]]; then
  echo "docs/architecture.md: the includes up a floor differ from tests/check_includes.sh's 'upward':"
  diff <(echo "$doc_up") <(echo "$script_up") | sed 's/^/  /' || true
  fail=1
fi

[[ $fail == 0 ]] && echo "the docs follow the code: files, headers, script commands, keys, floors"
exit $fail
