#!/usr/bin/env bash
# Installs the Debian packages that building and testing vyk needs, when any is missing.
# Usage: scripts/setup.sh [window] [fuzz] [web]   ("window" adds what vyk play needs, "fuzz" the
# clang and libFuzzer runtime that tests/fuzz/run.sh builds with, "web" what the web build and its
# browser checks need: emscripten, the source-package tools, Chromium)
set -euo pipefail
pkgs=(cmake ninja-build g++ pkg-config libsqlite3-dev nlohmann-json3-dev libgtest-dev libgmock-dev
      libbenchmark-dev clang-format libbullet-dev librecast-dev python3)
for extra in "$@"; do
  case "$extra" in
    window) pkgs+=(libsdl2-dev libgl-dev libfreetype-dev fonts-dejavu-core xvfb xauth libgl1-mesa-dri libpng-dev) ;;
    fuzz) pkgs+=(clang libclang-rt-dev) ;;
    web) pkgs+=(emscripten node-acorn dpkg-dev tcl chromium nodejs fonts-dejavu-core) ;;
    *) echo "setup: unknown part '$extra' (window, fuzz, web)" >&2; exit 2 ;;
  esac
done
missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}" >&2
  SUDO=""
  [[ $(id -u) -ne 0 ]] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
