// Race simulation speed: for 1, 6 and 12 cars on every race of the asset folder, one
// headless race (one lap, seed 1) on this core, in simulated seconds per wall second,
// the process's peak memory after it, and the heap allocations per frame once the race
// has settled (after its first 5 simulated seconds).
//
//   race_sim_bench [ASSET_DIR] [LAPS]
#include <sys/resource.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "app/race_run_command.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/core/log.h"
#include "platform/physics/bullet_memory.h"
#include "platform/startup/standard_engine.h"

namespace {
std::atomic<uint64_t> gAllocations{0};
}  // namespace

// Every heap allocation of the process through new is counted (the count is all this program
// adds), and Bullet's, which its free lists count.
void* operator new(std::size_t size) {
  gAllocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return ::operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

int main(int argc, char** argv) {
  using namespace racer;
  const std::string assetDir = argc > 1 ? argv[1] : "";
  const int laps = argc > 2 ? std::atoi(argv[2]) : 1;
  Log::setLevel(LogLevel::Error);
  registerGameTypes();

  std::vector<std::pair<std::string, int>> races;  // name, racer limit
  {
    Engine::Config config;
    config.inMemoryStore = true;
    if (!assetDir.empty()) config.assetRoot = assetDir;
    StandardEngine engine(config);
    auto data = engine.assets().load<RaceData>("RaceData");
    if (!data) {
      std::fprintf(stderr, "race_sim_bench: %s\n", data.message().c_str());
      return 2;
    }
    for (size_t i = 0; i < data.value()->raceNames.size(); ++i)
      races.emplace_back(data.value()->raceNames[i],
                         i < data.value()->racerLimit.size() ? data.value()->racerLimit[i] : 1);
  }

  std::printf("%-18s %5s %5s %10s %9s %10s %9s %12s %13s\n", "race", "cars", "laps", "simulated",
              "wall", "sim/wall", "finished", "peak RSS MB", "allocs/frame");
  for (size_t r = 0; r < races.size(); ++r) {
    for (int cars : {1, 6, 12}) {
      if (cars > races[r].second) continue;
      RaceRunOptions o;
      o.race = int(r);
      o.racers = cars;
      o.laps = laps;
      o.assetDir = assetDir;
      o.maxSeconds = 600.0;
      constexpr int kSettleFrames = 250;  // 5 s at the 0.02 s step
      int frames = 0;
      uint64_t settled = 0, last = 0;  // counts after the settling frame and the last frame
      o.afterFrame = [&](Engine&) {
        last = gAllocations.load(std::memory_order_relaxed) + bullet_memory::heapAllocations();
        if (++frames == kSettleFrames) settled = last;
      };
      RaceRunOutcome out = runRace(o);
      if (out.status != 0) {
        std::printf("%-18s %5d %s\n", races[r].first.c_str(), cars, out.message.c_str());
        continue;
      }
      int finished = 0;
      for (const auto& racer : out.result.racers) finished += racer.finished;
      rusage usage{};
      getrusage(RUSAGE_SELF, &usage);
      // Up to the last frame: the results table and the engine's shutdown are not frames.
      const double perFrame =
          frames > kSettleFrames ? double(last - settled) / double(frames - kSettleFrames) : 0.0;
      std::printf("%-18s %5d %5d %9.1fs %8.3fs %9.0fx %5d/%-3d %12.1f %13.2f\n",
                  races[r].first.c_str(), cars, laps, out.result.simulatedSeconds,
                  out.result.wallSeconds, out.result.speedup, finished, cars,
                  double(usage.ru_maxrss) / 1024.0, perFrame);
      std::fflush(stdout);
    }
  }
  return 0;
}
