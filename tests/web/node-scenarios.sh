#!/usr/bin/env bash
# Plays every scenario script with the web build's runtime in Node (build/web/vyk.js), as CTest
# plays them with the native one: each must end with exit code 0, or N for *.fail-N.vyk.
#
#   tests/web/node-scenarios.sh [SCRIPT...]     # default: every tests/scenarios/**/*.vyk
set -uo pipefail
cd "$(dirname "$0")/../.."
vyk=${VYK_JS:-build/web/vyk.js}
[[ -f $vyk ]] || { echo "tests/web: $vyk is missing (scripts/web-build.sh builds it)"; exit 1; }
jobs=${JOBS:-$(nproc)}
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
if (($#)); then scripts=("$@"); else mapfile -t scripts < <(find tests/scenarios -name '*.vyk' | sort); fi

one() {
  local script=$1 vyk=$2 out=$3 want=0 extra=()
  [[ $script =~ \.fail-([0-9]+)\.vyk$ ]] && want=${BASH_REMATCH[1]}
  local first
  first=$(head -1 "$script")
  [[ $first =~ ^#\ args:\ (.*)$ ]] && read -r -a extra <<<"${BASH_REMATCH[1]}"
  local log="$out/$(echo "$script" | tr / _).log"
  node "$vyk" run --script "$script" "${extra[@]}" >"$log" 2>&1
  local code=$?
  if [[ $code -ne $want ]] && grep -q "^$script " tests/web/known-differences.txt; then
    echo "differs $script: exited $code, expected $want (tests/web/known-differences.txt)"
    return 0
  fi
  if [[ $code -ne $want ]]; then
    echo "FAIL $script: exited $code, expected $want"
    sed 's/^/    /' "$log" | tail -15
    return 1
  fi
  echo "ok   $script"
}
export -f one
printf '%s\n' "${scripts[@]}" | xargs -P "$jobs" -I{} bash -c 'one "$@"' _ {} "$vyk" "$out" >"$out/all" 2>&1
failed=$(grep -c '^FAIL' "$out/all")
passed=$(grep -c '^ok' "$out/all")
grep -v '^ok' "$out/all"
echo "tests/web: scenarios in Node: $passed passed, $failed failed"
((failed == 0))
