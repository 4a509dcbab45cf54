#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
#   bash tools/install-deps.sh          the desktop build and its tests
#   bash tools/install-deps.sh --web    also the browser build and its test (emscripten,
#                                       chromium, node, and what tools/web/build.sh uses)
#   bash tools/install-deps.sh --fuzz   clang with libFuzzer and the sanitizer runtimes
#                                       (tools/fuzz.sh; the desktop packages are there already)
# Safe to run repeatedly; skips apt when everything is already there. Fails, naming the
# packages, when apt cannot install them.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgl-dev libimgui-dev libbullet-dev libopenal-dev
  libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev libvorbis-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth python3
)
web=0
for arg in "$@"; do
  case "$arg" in
    --fuzz) packages=(clang libfuzzer-14-dev libclang-rt-14-dev) ;;
    --web) web=1 ;;
    *) echo "install-deps: unknown argument '$arg' (expected --web or --fuzz)" >&2; exit 2 ;;
  esac
done
if [ "$web" -eq 1 ]; then
  packages+=(emscripten chromium nodejs tcl dpkg-dev debian-archive-keyring)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}" ||
    { echo "install-deps: cannot install ${missing[*]}" >&2; exit 1; }
fi
