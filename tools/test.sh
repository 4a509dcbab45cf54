#!/usr/bin/env bash
# Installs what the build needs, builds everything, runs every test, then fuzzes the readers
# of outside data for a bounded time (tools/fuzz.sh).
#
#   bash tools/test.sh          the desktop build, its tests and the fuzzers
#   bash tools/test.sh --web    also the browser build and its check in headless Chromium (what CI runs)
#
# With --web the browser build (tools/web/build.sh) compiles beside the desktop steps, so that
# the cores they leave idle (their single-threaded links, the tail of the tests) serve it too;
# its WebAssembly libraries come from a cache outside the clone ($XDG_CACHE_HOME or ~/.cache,
# racer-web/), built once per library version. Its log is build/web-build.log. The check
# (tools/web/browser_test.mjs) runs after the fuzzers.
set -euo pipefail
cd "$(dirname "$0")/.."
web=0
for arg in "$@"; do
  case "$arg" in
    --web) web=1 ;;
    *) echo "test: unknown argument '$arg' (expected --web)" >&2; exit 2 ;;
  esac
done
if [ "$web" -eq 1 ]; then bash tools/install-deps.sh --web; else bash tools/install-deps.sh; fi
jobs=$(nproc 2>/dev/null || echo 2)

if [ "$web" -eq 1 ]; then
  mkdir -p build
  # In its own process group (job control), so that a failure of the desktop steps stops all of it.
  set -m
  bash tools/web/build.sh >build/web-build.log 2>&1 &
  web_build=$!
  set +m
  trap 'kill -- -"$web_build" 2>/dev/null || true' EXIT
fi

# The engine, game and app libraries as unity builds: about half their CPU time. Should two files
# ever clash in one unity file (the same file-local name), the build goes on one file at a time.
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DRACER_BUILD_BENCH=OFF -DRACER_UNITY_BUILD=ON
if ! cmake --build build/release -j "$jobs"; then
  echo "test: the unity build failed; building one file at a time (mark a clashing file" \
       "SKIP_UNITY_BUILD_INCLUSION in its CMakeLists.txt)" >&2
  cmake -S . -B build/release -DRACER_UNITY_BUILD=OFF
  cmake --build build/release -j "$jobs"
fi
ctest --test-dir build/release --output-on-failure -j "$jobs"
# Every reader of outside data fuzzed for a bounded time (clang and libFuzzer, in build/fuzz).
bash tools/fuzz.sh 20

if [ "$web" -eq 1 ]; then
  echo "waiting for the browser build (build/web-build.log)"
  if ! wait "$web_build"; then
    tail -n 60 build/web-build.log
    echo "the browser build failed: see build/web-build.log" >&2
    exit 1
  fi
  trap - EXIT
  tail -n 12 build/web-build.log
  node tools/web/browser_test.mjs
fi
