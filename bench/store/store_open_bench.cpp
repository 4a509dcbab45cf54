// How long opening the progress store takes on a store of 3,000 entries, and what the checks
// that open runs cost by themselves: the quick check (every open) and the integrity check
// (after a session that did not close the store).
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/core/log.h"
#include "platform/store/progress_store.h"

namespace racer {
namespace {

namespace fs = std::filesystem;

fs::path benchDir() {
  const fs::path dir = fs::temp_directory_path() / ("racer-store-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  return dir;
}

void fill(ProgressStore& store, int entries) {
  ProgressStore::Batch batch(store);
  for (int i = 0; i < entries; ++i) {
    const std::string key = "Key" + std::to_string(i);
    if (i % 3 == 0) store.setInt(key, i);
    else if (i % 3 == 1) store.setFloat(key, float(i) * 0.5f);
    else store.setString(key, "value of entry " + std::to_string(i));
  }
}

// A store of `entries` closed cleanly, or left with its log by a process that died.
fs::path makeStore(int entries, bool crashed) {
  const fs::path p = benchDir() / (crashed ? "crashed.db" : "clean.db");
  for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(p.string() + suffix);
  if (!crashed) {
    auto store = ProgressStore::open(p);
    fill(*store, entries);
    return p;
  }
  if (const pid_t pid = ::fork(); pid == 0) {
    auto* store = ProgressStore::open(p).release();
    fill(*store, entries);
    ::_exit(0);
  } else {
    int status = 0;
    ::waitpid(pid, &status, 0);
  }
  return p;
}

void BM_Check(benchmark::State& state, const char* pragma) {
  const fs::path p = makeStore(int(state.range(0)), false);
  sqlite3* db = nullptr;
  sqlite3_open(p.c_str(), &db);
  for (auto _ : state) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v2(db, pragma, -1, &stmt, nullptr);
    sqlite3_step(stmt);
    benchmark::DoNotOptimize(sqlite3_column_text(stmt, 0));
    sqlite3_finalize(stmt);
  }
  sqlite3_close(db);
}
BENCHMARK_CAPTURE(BM_Check, quick_check, "PRAGMA quick_check")->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Check, integrity_check, "PRAGMA integrity_check")->Arg(3000)->Unit(benchmark::kMillisecond);

// A whole open and close, as at every start (the clean store) or after a crash; the crashed
// store is made again for each open, outside the timing.
void BM_Open(benchmark::State& state, bool crashed) {
  Log::setLevel(LogLevel::Off);
  fs::path p = makeStore(int(state.range(0)), crashed);
  for (auto _ : state) {
    if (crashed) {
      state.PauseTiming();
      p = makeStore(int(state.range(0)), true);
      state.ResumeTiming();
    }
    auto store = ProgressStore::open(p);
    benchmark::DoNotOptimize(store->getInt("Key0"));
  }
}
BENCHMARK_CAPTURE(BM_Open, after_a_clean_close, false)->Arg(3000)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Open, after_a_crash, true)->Arg(3000)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
}  // namespace racer

BENCHMARK_MAIN();
