// The pinned race. On every track a seeded race of 12 cars runs its first kFrames frames: the
// countdown, the release, the pack through the first corners and the first contact between
// cars. Every car's state is hashed at every frame and the run is compared with the one kept in
// tests/race/pinned_race_hashes.json, so a change that moves any car by one bit fails here,
// naming the track and the frames where the run parts from the pinned one.
//
// Runs are kept per compiler ("GNU-12"): with GCC 12 the Release, Debug and sanitized builds
// give the same bits. A build whose floating-point results differ keeps an entry of its own
// ("GNU-12 Debug sanitized"), which it reads first.
//
// A change meant to move results records the new run, and says so in its commit message:
//   RACER_PIN_RACE_HASHES=record build/release/tests/race/race_tests --gtest_filter='PinnedRace.*'
// rewrites the compiler's entry; RACER_PIN_RACE_HASHES=record-build rewrites the entry of the
// build it runs in. Other entries are kept. A compiler with no entry is skipped with a message
// saying how to record one.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/race_run_command.h"
#include "data/race_data.h"
#include "game/game_registry.h"
#include "platform/json/json_file.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "race/race_manager.h"
#include "race_state_hash.h"
#include "vehicle/car_ai_control.h"

namespace racer::test {
namespace {

constexpr int kRacers = 12;
constexpr uint64_t kSeed = 1;
constexpr int kFrames = 2500;       ///< frames run on each track (50 s of game time)
constexpr int kCheckpointEvery = 50;  ///< frames between two kept hashes of the run

/// What one track's run gives: the running hash of the cars' state after every
/// kCheckpointEvery frames, and when the cars were released and first touched.
struct TrackRun {
  std::string track;
  std::vector<std::string> checkpoints;  ///< hex, 16 digits each
  int releaseFrame = -1;                 ///< first frame of the race clock
  int contactFrame = -1;                 ///< first frame with two cars touching
  std::string error;
};

std::string hex(uint64_t h) {
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(h));
  return text;
}

TrackRun runTrack(int race) {
  TrackRun run;
  RaceRunOptions o;
  o.race = race;
  o.racers = kRacers;
  o.laps = 3;
  o.seed = kSeed;
  uint64_t chain = kFnvOffset;
  int frame = 0;
  std::vector<float> touchedUntil;
  o.afterFrame = [&](Engine& engine) {
    ++frame;
    const uint64_t h = carStateHash(engine);
    fnvMix(chain, &h, sizeof h);
    if (frame % kCheckpointEvery == 0) run.checkpoints.push_back(hex(chain));
    GameObject* managerObject = engine.scene().find("Race Scene Manager");
    const auto* manager = managerObject ? managerObject->getComponent<RaceManager>() : nullptr;
    if (manager && manager->countUp && run.releaseFrame < 0) run.releaseFrame = frame;
    if (manager) {
      touchedUntil.resize(manager->racerInfo.size(), 0.0f);
      for (size_t i = 0; i < manager->racerInfo.size(); ++i) {
        const GameObject* car = manager->racerInfo[i].racer.get();
        const auto* ai = car ? car->getComponent<CarAiControl>() : nullptr;
        if (!ai) continue;
        // A car touching another car sets its caution to last until one second from now.
        if (ai->avoidOtherCarTime() > touchedUntil[i] && run.contactFrame < 0)
          run.contactFrame = frame;
        touchedUntil[i] = ai->avoidOtherCarTime();
      }
    }
    if (frame == kFrames) engine.quit();
  };
  RaceRunOutcome out = runRace(o);
  run.track = out.result.raceName;
  if (out.status != 0) run.error = out.message;
  if (frame != kFrames)
    run.error += "the race ran " + std::to_string(frame) + " frames, not " + std::to_string(kFrames);
  return run;
}

int raceCount() {
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  RaceData* data = engine.assets().get<RaceData>("RaceData");
  return data ? int(data->raceNames.size()) : 0;
}

nlohmann::json readPinned() {
  auto doc = readJsonFile(RACER_PINNED_RACE_HASHES);
  return doc ? doc.value() : nlohmann::json::object();
}

void record(const std::vector<TrackRun>& runs, const std::string& key) {
  nlohmann::json doc = readPinned();
  doc["comment"] =
      "The pinned race (tests/race/pinned_race_test.cpp): per compiler (or build), per track, the "
      "running hash of every car's state after every " + std::to_string(kCheckpointEvery) + " frames.";
  nlohmann::json entry = nlohmann::json::object();
  for (const TrackRun& run : runs) entry[run.track] = run.checkpoints;
  doc["builds"][key] = entry;
  ASSERT_TRUE(writeJsonFile(RACER_PINNED_RACE_HASHES, doc).isOk());
  std::printf("recorded the pinned race for %s in %s\n", key.c_str(), RACER_PINNED_RACE_HASHES);
  for (const TrackRun& run : runs)
    std::printf("  %s: released at frame %d, first contact at frame %d, %d frames\n",
                run.track.c_str(), run.releaseFrame, run.contactFrame, kFrames);
}

TEST(PinnedRace, EveryTrackRunsAsPinned) {
  registerGameTypes();
  const int races = raceCount();
  ASSERT_GT(races, 0);
  std::vector<TrackRun> runs;
  for (int race = 0; race < races; ++race) {
    runs.push_back(runTrack(race));
    const TrackRun& run = runs.back();
    ASSERT_TRUE(run.error.empty()) << "race " << race << ": " << run.error;
    // The pinned frames reach what they are meant to cover.
    EXPECT_GT(run.releaseFrame, 0) << run.track << ": the cars are never released";
    EXPECT_GT(run.contactFrame, run.releaseFrame)
        << run.track << ": no two cars touch within the " << kFrames << " pinned frames";
  }
  const std::string build = RACER_BUILD_KIND, compiler = RACER_COMPILER_KIND;
  const char* mode = std::getenv("RACER_PIN_RACE_HASHES");
  if (mode && std::string(mode) == "record") return record(runs, compiler);
  if (mode && std::string(mode) == "record-build") return record(runs, build);

  const nlohmann::json pinned = readPinned();
  const nlohmann::json* entry = nullptr;
  std::string key;
  if (const auto builds = pinned.find("builds"); builds != pinned.end() && builds->is_object()) {
    for (const std::string& k : {build, compiler}) {
      if (builds->contains(k)) {
        entry = &(*builds)[k];
        key = k;
        break;
      }
    }
  }
  if (!entry)
    GTEST_SKIP() << "no pinned race for " << compiler << " in " << RACER_PINNED_RACE_HASHES
                 << "; record it with RACER_PIN_RACE_HASHES=record race_tests "
                    "--gtest_filter='PinnedRace.*'";
  for (const TrackRun& run : runs) {
    SCOPED_TRACE(run.track);
    if (!entry->contains(run.track)) {
      ADD_FAILURE() << run.track << " has no pinned run under \"" << key
                    << "\" (a new track? record the pinned race again)";
      continue;
    }
    const auto expected = (*entry)[run.track].get<std::vector<std::string>>();
    size_t k = 0;
    while (k < expected.size() && k < run.checkpoints.size() && expected[k] == run.checkpoints[k])
      ++k;
    if (k == expected.size() && k == run.checkpoints.size()) continue;
    ADD_FAILURE() << run.track << ": the cars' state first differs from the pinned run (\"" << key
                  << "\") between "
                  << "frames " << k * kCheckpointEvery + 1 << " and " << (k + 1) * kCheckpointEvery
                  << " (of " << kFrames << "; the cars are released at frame " << run.releaseFrame
                  << " and first touch at frame " << run.contactFrame << "). If the change is "
                  << "meant to move race results, record the pinned race again "
                     "(tests/race/pinned_race_test.cpp says how) and say so in the commit.";
  }
}

}  // namespace
}  // namespace racer::test
