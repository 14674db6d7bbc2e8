#!/bin/sh
# Builds the scene loader's fuzz target with clang and runs it for a bounded time.
#   FUZZ_SECONDS  how long to fuzz the scene loader (default 60)
#   FUZZ_CACHE_SECONDS  how long to fuzz the navigation cache's reader after it (default 20)
#   FUZZ_BUILD    build folder (default build/fuzz)
#   CXX_FUZZ      the clang++ to use (default: clang++, else clang++-14)
# Without CXX_FUZZ it first installs clang and its libFuzzer runtime when they are missing
# (scripts/setup.sh fuzz). Fails, never skips: when no clang can build the target (exit 2), and
# when the fuzzer finds a crash (the input that crashed is left in the build folder's
# artifacts/).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${FUZZ_SECONDS:-60}
build=${FUZZ_BUILD:-$root/build/fuzz}

cxx=${CXX_FUZZ:-}
if [ -z "$cxx" ]; then
    "$root/scripts/setup.sh" fuzz
    for c in clang++ clang++-14; do
        if command -v "$c" >/dev/null 2>&1; then cxx=$c; break; fi
    done
fi
if [ -z "$cxx" ]; then
    echo "tests/fuzz/run.sh: no clang++ to build the scene fuzzer with (scripts/setup.sh fuzz)" >&2
    exit 2
fi

# clang without its libFuzzer runtime cannot build the target either.
probe=$(mktemp -d)
trap 'rm -rf "$probe"' EXIT
printf '%s\n' '#include <cstddef>' '#include <cstdint>' \
    'extern "C" int LLVMFuzzerTestOneInput(const uint8_t*, size_t) { return 0; }' >"$probe/p.cpp"
if ! "$cxx" -fsanitize=fuzzer,address,undefined "$probe/p.cpp" -o "$probe/p" >/dev/null 2>&1; then
    echo "tests/fuzz/run.sh: $cxx cannot link libFuzzer (libclang-rt-dev missing?)" >&2
    exit 2
fi

generator=""
if command -v ninja >/dev/null 2>&1; then generator="-G Ninja"; fi
# shellcheck disable=SC2086
cmake -S "$here" -B "$build" $generator -DCMAKE_CXX_COMPILER="$cxx" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target vyk_scene_fuzz vyk_navcache_fuzz

corpus="$build/corpus"
mkdir -p "$corpus" "$build/artifacts"
# The navigation cache's reader: its seeds (the true file of its scene and crafted ones) are
# written by the target itself, so that they follow the file's format.
cache_seconds=${FUZZ_CACHE_SECONDS:-20}
cache_corpus="$build/navcache-corpus"
cache_seeds="$build/navcache-seeds"
rm -rf "$cache_seeds"
mkdir -p "$cache_corpus" "$cache_seeds" "$build/navcache-artifacts"
VYK_NAVCACHE_SEEDS="$cache_seeds" "$build/vyk_navcache_fuzz" -runs=0 "$cache_seeds" >/dev/null 2>&1

fuzz_cache() {
    "$build/vyk_navcache_fuzz" -max_total_time="$cache_seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=262144 -artifact_prefix="$build/navcache-artifacts/" -print_final_stats=1 \
        "$cache_corpus" "$cache_seeds"
}

# With a second core the two targets fuzz side by side, each for its full time.
cache_pid=""
if [ "$(nproc)" -ge 2 ]; then
    echo "fuzzing the navigation cache's reader for ${cache_seconds}s beside the scene loader"
    fuzz_cache >"$build/navcache-fuzz.log" 2>&1 &
    cache_pid=$!
fi

echo "fuzzing the scene loader for ${seconds}s (corpus $corpus)"
scene_status=0
"$build/vyk_scene_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
    -dict="$here/scene.dict" -artifact_prefix="$build/artifacts/" -print_final_stats=1 \
    "$corpus" "$root/tests/data/scenes" "$root/tests/data/scenes/templates" "$here/seeds" ||
    scene_status=$?

if [ -n "$cache_pid" ]; then
    cache_status=0
    wait "$cache_pid" || cache_status=$?
    cat "$build/navcache-fuzz.log"
else
    echo "fuzzing the navigation cache's reader for ${cache_seconds}s (corpus $cache_corpus)"
    cache_status=0
    fuzz_cache || cache_status=$?
fi
if [ "$scene_status" -ne 0 ]; then
    echo "tests/fuzz/run.sh: the scene loader's fuzzer failed (exit $scene_status)" >&2
    exit "$scene_status"
fi
if [ "$cache_status" -ne 0 ]; then
    echo "tests/fuzz/run.sh: the navigation cache's fuzzer failed (exit $cache_status)" >&2
    exit "$cache_status"
fi
