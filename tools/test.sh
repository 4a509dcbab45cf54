#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test, then fuzzes the readers
# of outside data for a bounded time (tools/fuzz.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/install-deps.sh
jobs=$(nproc 2>/dev/null || echo 2)
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACER_BUILD_BENCH=OFF
cmake --build build/release -j "$jobs"
ctest --test-dir build/release --output-on-failure -j "$jobs"
# Every reader of outside data fuzzed for a bounded time (clang and libFuzzer, in build/fuzz).
bash tools/fuzz.sh 20
