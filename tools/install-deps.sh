#!/usr/bin/env bash
# Installs the Debian packages the game needs to build, run and test.
# With --fuzz, also clang with libFuzzer and the sanitizer runtimes (tools/fuzz.sh).
# Safe to run repeatedly; skips apt when everything is already there.
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libgl-dev libimgui-dev libbullet-dev libopenal-dev
  libsqlite3-dev nlohmann-json3-dev libstb-dev libcli11-dev libvorbis-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core xvfb xauth
)
if [ "${1:-}" = "--fuzz" ]; then
  packages=(clang libfuzzer-14-dev libclang-rt-14-dev)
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
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
