#!/usr/bin/env bash
# Builds the libraries of the web build (Bullet, Recast/Detour, SQLite, FreeType) for WebAssembly
# from Debian's source packages of the versions the desktop build links, into a cache outside the
# build tree. A second run finds them there and returns at once.
#
#   scripts/web-deps.sh            # prints the cache folder of this emscripten and these versions
#
# The cache is $VYK_WEB_CACHE, else $XDG_CACHE_HOME/vyk-web, else ~/.cache/vyk-web. Each library
# goes to <cache>/<emscripten version>/<source package>-<version>/ with include/ and lib/, and a
# file "done" once it is complete, so a run cut short builds that library again next time.
# Emscripten's own ports download from outside and are never used.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
"$here/scripts/setup.sh" web >&2
export NODE_PATH=/usr/share/nodejs
# The recipe below; raise it when a library must be built differently.
recipe=1

em_version=$(emcc -dumpversion 2>/dev/null || true)
[[ -n "$em_version" ]] || { echo "web-deps: emcc does not run" >&2; exit 2; }
cache_root=${VYK_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/vyk-web}
cache="$cache_root/emscripten-$em_version-r$recipe"
mkdir -p "$cache"
jobs=$(nproc)

# The source package and version behind a binary package the desktop build links.
source_of() { dpkg-query -W -f='${source:Package} ${source:Version}\n' "$1"; }

# apt-get source needs a deb-src entry for the mirror the machine already uses: the same
# addresses, suites, components and keys as its deb entries.
deb_src_ready=0
ensure_deb_src() {
    ((deb_src_ready)) && return
    local list=/etc/apt/sources.list.d/vyk-deb-src.sources
    if [[ ! -f $list ]]; then
        local SUDO=""
        [[ $(id -u) -ne 0 ]] && SUDO="sudo"
        [[ -f /etc/apt/sources.list.d/debian.sources ]] || {
            echo "web-deps: no /etc/apt/sources.list.d/debian.sources to copy a deb-src entry from" >&2
            exit 2
        }
        sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources |
            $SUDO tee "$list.tmp" >/dev/null
        $SUDO mv "$list.tmp" "$list"
        echo "web-deps: added $list" >&2
        $SUDO apt-get update -qq >&2
    fi
    deb_src_ready=1
}

# Unpacks the source package NAME=VERSION into a fresh work folder; prints the source tree.
fetch_source() {
    local name=$1 version=$2 work=$3
    ensure_deb_src
    rm -rf "$work"
    mkdir -p "$work"
    (cd "$work" && apt-get source -qq --download-only "$name=$version" >&2 &&
        dpkg-source --no-check -x ./*.dsc src >/dev/null 2>&1)
    echo "$work/src"
}

# build_one BINARY-PACKAGE FUNCTION: builds a library once per version, into its own prefix.
build_one() {
    local pkg=$1 fn=$2 name version
    read -r name version < <(source_of "$pkg")
    local prefix="$cache/$name-$version"
    if [[ -f $prefix/done ]]; then
        echo "web-deps: $name $version (cached)" >&2
        return
    fi
    echo "web-deps: building $name $version for WebAssembly" >&2
    local work="$cache/work-$name"
    local src
    src=$(fetch_source "$name" "$version" "$work")
    rm -rf "$prefix"
    mkdir -p "$prefix/include" "$prefix/lib"
    local start=$SECONDS
    "$fn" "$src" "$prefix" "$work" >"$work.log" 2>&1 || {
        echo "web-deps: building $name failed; the log is $work.log" >&2
        tail -30 "$work.log" >&2
        exit 1
    }
    rm -rf "$work"
    touch "$prefix/done"
    echo "web-deps: $name $version built in $((SECONDS - start)) s" >&2
}

emcmake_build() {
    local src=$1 build=$2 prefix=$3
    shift 3
    emcmake cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
}

build_bullet() {
    local src=$1 prefix=$2 work=$3
    emcmake_build "$src" "$work/build" "$prefix" -DBUILD_DEMOS=OFF -DBUILD_EXTRAS=OFF \
        -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_CPU_DEMOS=OFF \
        -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_BULLET2_DEMOS=OFF -DINSTALL_LIBS=ON \
        -DUSE_GRAPHICAL_BENCHMARK=OFF -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF
    cmake --build "$work/build" -j "$jobs" --target BulletDynamics BulletCollision LinearMath
    cp "$work"/build/src/BulletDynamics/libBulletDynamics.a "$work"/build/src/BulletCollision/libBulletCollision.a \
        "$work"/build/src/LinearMath/libLinearMath.a "$prefix/lib/"
    # The headers as Debian installs them (<bullet/btBulletDynamicsCommon.h>, or with the
    # bullet folder on the include path).
    mkdir -p "$prefix/include/bullet"
    (cd "$src/src" && find . -name '*.h' -o -name '*.hpp' | tar -cf - -T -) | tar -xf - -C "$prefix/include/bullet"
}

build_recast() {
    local src=$1 prefix=$2 work=$3
    emcmake_build "$src" "$work/build" "$prefix" -DRECASTNAVIGATION_DEMO=OFF \
        -DRECASTNAVIGATION_TESTS=OFF -DRECASTNAVIGATION_EXAMPLES=OFF
    cmake --build "$work/build" -j "$jobs" --target Recast Detour
    find "$work/build" -name 'libRecast.a' -exec cp {} "$prefix/lib/" \;
    find "$work/build" -name 'libDetour.a' -exec cp {} "$prefix/lib/" \;
    # Debian installs them under recastnavigation/.
    mkdir -p "$prefix/include/recastnavigation"
    cp "$src"/Recast/Include/*.h "$src"/Detour/Include/*.h "$prefix/include/recastnavigation/"
}

build_sqlite() {
    local src=$1 prefix=$2 work=$3
    # The source package is the full tree; its makefile writes the one-file amalgamation.
    mkdir -p "$work/build"
    (cd "$work/build" && "$src/configure" --disable-tcl >/dev/null && make -j "$jobs" sqlite3.c)
    # One thread in the browser: no mutexes, no extensions loaded from files.
    emcc -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=0 \
        -c "$work/build/sqlite3.c" -o "$work/build/sqlite3.o"
    emar rcs "$prefix/lib/libsqlite3.a" "$work/build/sqlite3.o"
    cp "$work/build/sqlite3.h" "$work/build/sqlite3ext.h" "$prefix/include/"
}

build_freetype() {
    local src=$1 prefix=$2 work=$3
    emcmake_build "$src" "$work/build" "$prefix" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
        -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
    cmake --build "$work/build" -j "$jobs" --target install
    # As Debian lays it out: <ft2build.h> in include/freetype2/.
    [[ -d $prefix/include/freetype2 ]] || { echo "no include/freetype2 installed"; exit 1; }
}

build_one libbullet-dev build_bullet
build_one librecast-dev build_recast
build_one libsqlite3-dev build_sqlite
build_one libfreetype-dev build_freetype

# What the web build's CMake reads.
{
    echo "# Written by scripts/web-deps.sh"
    for pkg in libbullet-dev librecast-dev libsqlite3-dev libfreetype-dev; do
        read -r name version < <(source_of "$pkg")
        var=$(echo "$name" | tr 'a-z0-9' 'A-Z0-9' | tr -c 'A-Z0-9\n' '_')
        echo "set(VYK_WEB_${var}_DIR \"$cache/$name-$version\")"
    done
} >"$cache/deps.cmake.tmp"
mv "$cache/deps.cmake.tmp" "$cache/deps.cmake"
echo "$cache"
