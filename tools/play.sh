#!/usr/bin/env bash
# Installs what the build needs, builds the game and starts it. Arguments go to racer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACER_BUILD_TESTS=OFF -DRACER_BUILD_BENCH=OFF
cmake --build build/release -j "$jobs" --target racer
if [ $# -eq 0 ]; then
  if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    set --  # a window: start in the garage
  else
    # No display: a computer-driven race on the oval, with its results printed.
    set -- race --race 0 --racers 6 --laps 1 --seed 1
  fi
fi
exec build/release/src/app/racer "$@"
