#!/usr/bin/env bash
# Fuzzes the readers of outside data: builds the fuzz targets of tests/fuzz with clang
# (libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer) in build/fuzz, then runs every
# target for a bounded time, several at once, on its corpus, its starting inputs (the shipped
# assets of its kind) and the saved crash inputs of tests/fuzz/regressions.
#
#   bash tools/fuzz.sh [SECONDS_PER_TARGET [TARGET...]]     (default: 20 s, every target)
#
# A crash, sanitizer report, leak, hang (over 10 s) or memory blow-up (2 GB) fails the run
# and leaves the input in build/fuzz/run/crashes/<target>/. Mend the fault, then add the input
# to tests/fuzz/regressions/<target>/ (named for what it broke): CTest replays it in every build.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
[ $# -gt 0 ] && shift
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(scene template data_asset material quality track track_builder wav store)

bash tools/install-deps.sh --fuzz
jobs=$(nproc 2>/dev/null || echo 2)
# A unity build (the library sources compiled eight to a file) takes about half the CPU time of
# one file at a time. Should two files ever clash in one unity file (the same file-local name),
# the build goes on one file at a time and says which names clash.
fuzz_build() {
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_C_COMPILER=clang \
    -DCMAKE_CXX_COMPILER=clang++ -DRACER_FUZZ=ON -DRACER_UNITY_BUILD="$1" >/dev/null
  cmake --build build/fuzz -j "$jobs" --target fuzzers
}
if ! fuzz_build ON; then
  echo "fuzz: the unity build failed; building one file at a time (mark a clashing file" \
       "SKIP_UNITY_BUILD_INCLUSION in its CMakeLists.txt)" >&2
  fuzz_build OFF
fi

run=build/fuzz/run
rm -rf "$run/seeds" "$run/logs"
mkdir -p "$run/logs"
# The targets' scratch files (the store's especially) go to memory where there is room.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then export TMPDIR=/dev/shm; fi
build/fuzz/tests/fuzz/fuzz_seeds "$run/seeds"

fuzz_one() {
  local target=$1
  mkdir -p "$run/corpus/$target" "$run/crashes/$target" "tests/fuzz/regressions/$target"
  build/fuzz/tests/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="$run/crashes/$target/" \
    "$run/corpus/$target" "$run/seeds/$target" "tests/fuzz/regressions/$target" \
    >"$run/logs/$target.log" 2>&1
}

parallel=$(( jobs < ${#targets[@]} ? jobs : ${#targets[@]} ))
failed=0
running=0
for target in "${targets[@]}"; do
  fuzz_one "$target" &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

for target in "${targets[@]}"; do
  log="$run/logs/$target.log"
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  # libFuzzer also leaves a slow-unit-* file for an input that took long on a busy machine
  # without hanging; that is a note, not a fault.
  crashes=$(find "$run/crashes/$target" -type f ! -name 'slow-unit-*' | wc -l)
  if [ "$crashes" -gt 0 ] || ! grep -q '^Done [0-9]* runs' "$log"; then
    echo "fuzz $target: FAILED after ${runs:-?} runs; see $log and $run/crashes/$target/"
    failed=1
  else
    echo "fuzz $target: ${runs:-?} runs in ${seconds} s, no crash"
  fi
done
exit "$failed"
