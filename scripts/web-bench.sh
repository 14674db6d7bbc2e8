#!/usr/bin/env bash
# The web build's logic against the native build's on the same headless run: ten minutes of free
# roam in the city (bench/scripts/city-ten-minutes.vyk), played by the release build's vyk and by
# the web build's runtime in Node (build/web/vyk.js), in turns, RUNS times (1). Prints each
# pair's times and ratio, then the median ratio.
#
#   scripts/web-bench.sh [SCRIPT]        RUNS=5 scripts/web-bench.sh
set -euo pipefail
cd "$(dirname "$0")/.."
script=${1:-bench/scripts/city-ten-minutes.vyk}
native=${VYK:-build/release/vyk}
web=${VYK_JS:-build/web/vyk.js}
runs=${RUNS:-1}
[[ -x $native ]] || { echo "web-bench: $native is missing (cmake --build --preset release)"; exit 2; }
[[ -f $web ]] || { echo "web-bench: $web is missing (scripts/web-build.sh)"; exit 2; }
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }
ratios=()
for ((i = 1; i <= runs; i++)); do
  n=$(t "$native" run --script "$script")
  w=$(t node "$web" run --script "$script")
  r=$(echo "scale=2; $w / $n" | bc)
  ratios+=("$r")
  echo "native: ${n} s  web (Node): ${w} s  ratio: ${r}"
done
if ((runs > 1)); then
  echo "median ratio: $(printf '%s\n' "${ratios[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
fi
