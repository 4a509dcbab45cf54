/*
 * Two headless tools that work on race scenes through their RaceManager. editWaypoints loads a
 * scene file without playing it, lets the manager lay out its checkpoints and writes the scene
 * back to the same file. runAutopilotRace checks the race, racer and lap numbers against the race
 * data, hands them over, loads the scene and steps the engine until all have finished or time runs
 * out. It gathers lap times and put-backs by comparing the manager's state between frames, then
 * prints a table and a summary.
 */
#include "app/race_commands.h"
#include "app/race_start.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/core/log.h"
#include "platform/json/json_file.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "race/race_autopilot.h"
#include "race/race_manager.h"
#include "race/race_time_format.h"

namespace racer {

namespace {

constexpr const char* kManagerName = "Race Scene Manager";

// The 2 is the exit status of a bad command line. Without a line break find returns npos and
// substr keeps the whole message.
int usageError(const std::string& message) {
  // One line: multi-line messages (a scene file with several faults) keep their first line.
  std::string line = message.substr(0, message.find('\n'));
  std::fprintf(stderr, "racer: %s\n", line.c_str());
  return 2;
}

// Both tools run without a window. An empty folder name leaves the config's own default in place.
Engine::Config engineConfig(const std::string& assetDir, const std::string& dataDir,
                            uint64_t seed, double frameTime, bool inMemoryStore) {
  Engine::Config config;
  config.headless = true;
  config.seed = seed;
  config.frameTime = frameTime;
  config.inMemoryStore = inMemoryStore;
  if (!assetDir.empty()) config.assetRoot = assetDir;
  if (!dataDir.empty()) config.dataDir = dataDir;
  return config;
}

}  // namespace

// ---- racer edit waypoints ------------------------------------------------------------------------

int editWaypoints(const WaypointEditOptions& o) {
  if (o.total < 1 || o.total > 100)
    return usageError("--total must be a whole number from 1 to 100, got " + std::to_string(o.total));
  if (o.scene.empty()) return usageError("--scene needs a scene name");

  // Editing needs the engine only for its assets, so the store stays in memory and the player's
  // progress is left alone.
  StandardEngine engine(engineConfig(o.assetDir, "", 1, 0.02, /*inMemoryStore=*/true));
  auto path = engine.assets().pathOf("scenes", o.scene, ".json");
  if (!path) return usageError("scene " + path.message());
  if (!std::filesystem::exists(path.value()))
    return usageError("there is no scene named '" + o.scene + "' (" + path.value().string() + ")");
  auto document = readJsonFile(path.value());
  if (!document) return usageError(document.message());

  // An edited scene runs nothing: no creation callbacks, no frames.
  Scene scene(o.scene, /*playing=*/false, &engine.assets());
  Status loaded = scene.loadObjects(document.value(), path.value().string());
  if (!loaded) return usageError(loaded.message());

  // Searches inactive objects too, since a scene file may hold its manager switched off and it
  // should still be editable.
  GameObject* managerObject = scene.findIncludingInactive(kManagerName);
  RaceManager* manager = managerObject ? managerObject->getComponent<RaceManager>() : nullptr;
  if (!manager)
    return usageError(path.value().string() + ": no object \"" + std::string(kManagerName) +
                      "\" with a Vek_SceneManager");

  const RaceManager::Switch previousMode = manager->configureMode;
  manager->totalCheckpoints = o.total;
  manager->configureMode = RaceManager::Switch::On;
  std::vector<std::string> created;
  {
    // The tool's diagnostic lines go to stdout, one per created checkpoint.
    Log::Sink previous = Log::setSink([&created, &previous](LogLevel level, std::string_view tag,
                                                            std::string_view message) {
      // Lines tagged "race" are held back and printed only after the file is written, so a failed
      // save lists no checkpoints. Other lines go on to the sink that was there before.
      if (tag == "race") {
        created.emplace_back(message);
      } else if (previous) {
        previous(level, tag, message);
      }
    });
    try {
      manager->layOutCheckpoints();
    } catch (const std::exception& e) {
      // The temporary sink refers to locals of this function, so the old one must be back before
      // returning, on this path as well.
      Log::setSink(previous);
      return usageError(e.what());
    }
    Log::setSink(previous);
  }
  // The switch is for the edit only; the saved scene keeps what it had.
  manager->configureMode = previousMode;

  Status written = writeJsonFile(path.value(), scene.writeDocument());
  if (!written) return usageError(written.message());
  for (const std::string& line : created) std::printf("%s\n", line.c_str());
  std::printf("%s: %d checkpoints\n", o.scene.c_str(), o.total);
  return 0;
}

// ---- racer --autopilot -------------------------------------------------------------------------------

int runAutopilotRace(const AutopilotRaceOptions& o) {
  // Written as a negation so that NaN, which fails every comparison, is refused too.
  if (!(o.timeLimit > 0)) return usageError("the time limit must be above 0 s");
  StandardEngine engine(engineConfig(o.assetDir, o.dataDir, o.seed, o.frameTime, false));

  auto loadedData = engine.assets().load<RaceData>("RaceData");
  if (!loadedData) return usageError(loadedData.message());
  RaceData& data = *loadedData.value();
  const int r = o.race;
  // The limit lists may be shorter than the list of races; a race without an entry gets the
  // fallback, here its normal number of racers or laps.
  auto at = [](const std::vector<int32_t>& list, int i, int fallback) {
    return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : fallback;
  };
  // All three lists are indexed with r further down without another check, so each must reach that
  // far.
  if (r < 0 || size_t(r) >= data.raceNames.size() || size_t(r) >= data.raceLaps.size() ||
      size_t(r) >= data.numberOfRacers.size())
    return usageError("--race must name a race from 0 to " +
                      std::to_string(int(data.raceNames.size()) - 1) + ", got " + std::to_string(r));
  const int racerLimit = at(data.racerLimit, r, data.numberOfRacers[size_t(r)]);
  const int lapLimit = at(data.lapLimit, r, data.raceLaps[size_t(r)]);
  const int racers = o.racers.value_or(data.numberOfRacers[size_t(r)]);
  // --laps comes first, then the lap count saved for this race, then the race data. A saved count
  // has to pass the limit check below as well.
  const int laps = o.laps.value_or(engine.store().getInt(keys::raceLaps(r), data.raceLaps[size_t(r)]));
  if (racers < 1 || racers > racerLimit)
    return usageError("--racers must be from 1 to " + std::to_string(racerLimit) + " for race " +
                      std::to_string(r) + ", got " + std::to_string(racers));
  if (laps < 1 || laps > lapLimit)
    return usageError("--laps must be from 1 to " + std::to_string(lapLimit) + " for race " +
                      std::to_string(r) + ", got " + std::to_string(laps));

  // Done before the scene loads, so that the chosen race, laps and racers are in place when its
  // objects start.
  handOverRaceStart(engine.store(), data, r, laps, racers);

  const std::string sceneName = raceSceneName(r, data);
  RaceAutopilot& autopilot = engine.addModule(std::make_unique<RaceAutopilot>());
  autopilot.setEnabled(true);
  Status loaded = engine.loadSceneNow(sceneName);
  if (!loaded) {
    std::fprintf(stderr, "racer: cannot load scene '%s':\n%s\n", sceneName.c_str(),
                 loaded.message().c_str());
    return 1;
  }
  GameObject* managerObject = engine.scene().find(kManagerName);
  RaceManager* manager = managerObject ? managerObject->getComponent<RaceManager>() : nullptr;
  if (!manager) {
    std::fprintf(stderr, "racer: scene '%s' has no \"%s\" with a Vek_SceneManager\n",
                 sceneName.c_str(), kManagerName);
    return 1;
  }
  std::printf("Race %d \"%s\": %d racers, %d laps, autopilot\n", r, data.raceNames[size_t(r)].c_str(),
              racers, laps);

  // Watch the race from outside: the autopilot hands the player's car to the computer at the
  // release; note each racer's finish time (the race keeps the player's only).
  bool handedOver = false;
  std::vector<float> finishTimes;
  std::vector<bool> seenFinished;
  auto allFinished = [&] {
    // all_of is true for an empty list, so without this test the loop would end before the racers
    // have been set up.
    if (!manager->gameStarted || manager->racerInfo.empty()) return false;
    return std::all_of(manager->racerInfo.begin(), manager->racerInfo.end(),
                       [](const RacerInfo& info) { return info.finishedRace; });
  };
  // Lap times from each racer's lap count (and the finish), put-backs from cars that jump
  // further in one frame than any car drives.
  constexpr float kPutBackJump = 4.0f;  // metres in one frame
  std::vector<int> lastLap;
  std::vector<float> lapStart, bestLap;
  std::vector<int> putBacks;
  std::vector<Vec3> lastPosition;
  const double start = Time::timeAsDouble();
  while (!allFinished() && !engine.quitRequested() && Time::timeAsDouble() - start < o.timeLimit) {
    // The clock as it stood during this frame's physics steps. Lap changes and finishes seen after
    // the step are dated with it, not with the advanced clock.
    const float clockBefore = manager->gameTime;
    engine.step();
    if (engine.pendingSceneLoad() || !engine.hasScene()) break;
    if (!handedOver && autopilot.handedOver()) {
      handedOver = true;
      std::printf("Cars released after %.2f s; the player's car is on autopilot\n",
                  Time::timeAsDouble() - start);
    }
    const size_t n = manager->racerInfo.size();
    // The manager's list can fill up while the race is starting. resize keeps what is recorded and
    // starts new racers on lap 1 at time 0.
    finishTimes.resize(n, 0.0f);
    seenFinished.resize(n, false);
    lastLap.resize(n, 1);
    lapStart.resize(n, 0.0f);
    bestLap.resize(n, 0.0f);
    putBacks.resize(n, 0);
    lastPosition.resize(n);
    for (size_t i = 0; i < n; ++i) {
      const RacerInfo& info = manager->racerInfo[i];
      // Passages happen in the frame's physics steps, before the clock moves on.
      const bool finishedNow = info.finishedRace && !seenFinished[i];
      if (finishedNow) {
        seenFinished[i] = true;
        // Entry 0 is the player, whose exact time the race records; the others get the clock of
        // the frame they finished in.
        finishTimes[i] = i == 0 ? info.finishTime : clockBefore;
      }
      // A lap length is a difference of two clock readings, which is positive only while the clock
      // counts up. Finishing closes a lap even if the lap number stays the same.
      if (manager->countUp && (info.lap != lastLap[i] || finishedNow)) {
        // With the lap number going from 1 to 2 at 41.5 s and from 2 to 3 at 80.0 s, the laps are
        // 41.5 - 0 = 41.5 s and 80.0 - 41.5 = 38.5 s, and 38.5 s becomes the best.
        const float lap = (finishedNow ? finishTimes[i] : clockBefore) - lapStart[i];
        if (bestLap[i] <= 0.0f || lap < bestLap[i]) bestLap[i] = lap;
        lapStart[i] = finishedNow ? finishTimes[i] : clockBefore;
        lastLap[i] = info.lap;
      }
      if (GameObject* car = info.racer.get()) {
        const Vec3 p = car->transform().position();
        // Jumps before the hand-over and after a racer's finish do not count. lastPosition is kept
        // up to date in those phases too, so the first comparison after the hand-over is with the
        // frame before, not with an old place.
        if (handedOver && Vec3::distance(p, lastPosition[i]) > kPutBackJump && !info.finishedRace)
          ++putBacks[i];
        lastPosition[i] = p;
      }
    }
  }

  const bool complete = allFinished();
  std::vector<size_t> order(manager->racerInfo.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  auto placeOf = [&](size_t i) {
    const RacerInfo& info = manager->racerInfo[i];
    // Puts finishers ahead of the rest: third place sorts as 3, while a car still racing in second
    // position sorts as 1002.
    return info.finishedRace ? info.finalStanding : 1000 + info.position;
  };
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return placeOf(a) < placeOf(b); });
  auto lapText = [&](size_t i) {
    // A best lap of 0 means that no lap was completed. The size test matters because the per-racer
    // lists stay empty if the loop ends before filling them.
    return i < bestLap.size() && bestLap[i] > 0.0f ? formatRaceTime(bestLap[i]) : std::string("-");
  };
  auto putBackCount = [&](size_t i) { return i < putBacks.size() ? putBacks[i] : 0; };
  std::printf("%-6s %-20s %-10s %-10s %s\n", "Place", "Racer", "Time", "Best lap", "Put-backs");
  for (size_t i : order) {
    const RacerInfo& info = manager->racerInfo[i];
    std::string name = info.racerName + (i == 0 ? " (player)" : "");
    if (info.finishedRace) {
      std::printf("%-6d %-20s %-10s %-10s %d\n", info.finalStanding, name.c_str(),
                  formatRaceTime(finishTimes.size() > i ? finishTimes[i] : 0.0f).c_str(),
                  lapText(i).c_str(), putBackCount(i));
    } else {
      std::printf("%-6s %-20s did not finish (lap %d), best lap %s, put-backs %d\n", "-",
                  name.c_str(), info.lap, lapText(i).c_str(), putBackCount(i));
    }
  }
  // The opponents' best laps: the fastest, the slowest and how far apart they are.
  float fastest = 0.0f, slowest = 0.0f;
  // Starts at 1 to leave out the player, whose best lap is printed separately.
  for (size_t i = 1; i < bestLap.size(); ++i) {
    if (bestLap[i] <= 0.0f) continue;
    if (fastest <= 0.0f || bestLap[i] < fastest) fastest = bestLap[i];
    if (bestLap[i] > slowest) slowest = bestLap[i];
  }
  if (fastest > 0.0f) {
    int most = 0;
    for (size_t i = 0; i < putBacks.size(); ++i) most = std::max(most, putBacks[i]);
    // The gap is relative to the fastest lap: 40 s and 42 s give 100 * 2 / 40 = +5.0%.
    std::printf("Opponents' best laps: fastest %s, slowest %s (+%.1f%%); player %s; most put-backs %d\n",
                formatRaceTime(fastest).c_str(), formatRaceTime(slowest).c_str(),
                100.0 * double(slowest - fastest) / double(fastest), lapText(0).c_str(), most);
  }
  // The table above is printed for an unfinished race as well; only the exit status and the
  // player's line depend on this.
  if (!complete) {
    std::fprintf(stderr, "racer: the race did not end within %.0f s of game time\n", o.timeLimit);
    return 1;
  }
  // Entry 0 exists here, because a complete race requires a list that is not empty.
  const RacerInfo& player = manager->racerInfo.at(0);
  std::printf("Player: place %d, %s, money %d\n", player.finalStanding,
              formatRaceTime(player.finishTime).c_str(), data.currency);
  return 0;
}

}  // namespace racer
