#!/usr/bin/env bash
# The web build's logic against the native build's on the same headless run: ten minutes of free
# roam in the city (bench/scripts/city-ten-minutes.vyk), played by the release build's vyk and by
# the web build's runtime in Node (build/web/vyk.js). Prints both times and their ratio.
set -euo pipefail
cd "$(dirname "$0")/.."
script=${1:-bench/scripts/city-ten-minutes.vyk}
native=${VYK:-build/release/vyk}
web=${VYK_JS:-build/web/vyk.js}
[[ -x $native ]] || { echo "web-bench: $native is missing (cmake --build --preset release)"; exit 2; }
[[ -f $web ]] || { echo "web-bench: $web is missing (scripts/web-build.sh)"; exit 2; }
t() { local s e; s=$(date +%s.%N); "$@" >/dev/null; e=$(date +%s.%N); echo "$e - $s" | bc; }
n=$(t "$native" run --script "$script")
w=$(t node "$web" run --script "$script")
echo "native: ${n} s"
echo "web (Node): ${w} s"
echo "ratio: $(echo "scale=2; $w / $n" | bc)"
