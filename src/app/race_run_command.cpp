/*
 * Runs one race headless and reports the results as a table and, on request, as JSON. runRace
 * checks the options against the race data, hands the choice to the race start, loads the scene
 * and steps the engine until every racer has finished or a time limit is reached. Results are then
 * joined from two sources by racer index: the race manager for names and standings, the observer
 * for times and laps. A time-out still returns status 0 with complete set to false; runRaceCommand
 * turns that into exit code 1 after the results are out.
 */
#include "app/race_run_command.h"

#include "app/option_checks.h"
#include "app/race_start.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "data/opponent_vehicles.h"
#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"
#include "race/race_autopilot.h"
#include "race/race_manager.h"
#include "race/race_observer.h"
#include "race/race_time_format.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

namespace {

// Has to match the object name that hudSourceFromTemplate writes, as runRace finds the race
// manager by it.
constexpr const char* kManagerName = "Race Scene Manager";

// Keeps only the first line of the message, so a long parser or loader error still prints as one
// line. Without a newline, find gives npos and substr keeps the whole text.
RaceRunOutcome refuse(int status, std::string message) {
  RaceRunOutcome out;
  out.status = status;
  out.message = message.substr(0, message.find('\n'));
  return out;
}

int entryOr(const std::vector<int32_t>& list, int i, int fallback) {
  return i >= 0 && size_t(i) < list.size() ? list[size_t(i)] : fallback;
}

// For example, "--laps must be from 1 to 5 for race 2, got 9".
std::string range(const char* what, int lo, int hi, int race, int got) {
  return std::string(what) + " must be from " + std::to_string(lo) + " to " + std::to_string(hi) +
         " for race " + std::to_string(race) + ", got " + std::to_string(got);
}

}  // namespace

// The numbers are checked before handOverRaceStart is called, so a refused racer, lap or car
// number is not passed on to the store or the race data.
RaceRunOutcome runRace(const RaceRunOptions& o) {
  // Written as a negated comparison so that NaN is refused as well; the frame time test below
  // works the same way.
  if (!(o.maxSeconds > 0)) return refuse(2, "--max-seconds must be above 0");
  if (!(o.frameTime > 0 && o.frameTime <= 0.25))
    return refuse(2, "the frame time must be above 0 and at most 0.25 s");
  Engine::Config config;
  config.headless = true;
  config.simulationOnly = o.simulationOnly;
  config.seed = o.seed;
  config.frameTime = o.frameTime;
  // Without a data folder the run uses a store in memory, so a stored lap count is found only when
  // a folder is given.
  config.inMemoryStore = o.dataDir.empty();
  if (!o.assetDir.empty()) config.assetRoot = o.assetDir;
  if (!o.dataDir.empty()) config.dataDir = o.dataDir;
  StandardEngine engine(config);

  auto loadedData = engine.assets().load<RaceData>("RaceData");
  if (!loadedData) return refuse(2, loadedData.message());
  RaceData& data = *loadedData.value();
  const int r = o.race;
  // The race must have an entry in all three lists, because each is indexed with r below without a
  // further check.
  if (r < 0 || size_t(r) >= data.raceNames.size() || size_t(r) >= data.raceLaps.size() ||
      size_t(r) >= data.numberOfRacers.size())
    return refuse(2, "there is no race " + std::to_string(r) + " (races are 0 to " +
                         std::to_string(int(data.raceNames.size()) - 1) + ")");
  // A limit list that is too short for this race falls back to the authored value. With 6 authored
  // racers and no limit entry, --racers may be 1 to 6.
  const int racerLimit = entryOr(data.racerLimit, r, data.numberOfRacers[size_t(r)]);
  const int lapLimit = entryOr(data.lapLimit, r, data.raceLaps[size_t(r)]);
  const int racers = o.racers.value_or(data.numberOfRacers[size_t(r)]);
  // The lap count comes from the option, else from the store, else from the race data. A stored
  // count goes through the same limit test, so one above the limit is refused too.
  const int laps = o.laps.value_or(engine.store().getInt(keys::raceLaps(r), data.raceLaps[size_t(r)]));
  if (racers < 1 || racers > racerLimit) return refuse(2, range("--racers", 1, racerLimit, r, racers));
  if (laps < 1 || laps > lapLimit) return refuse(2, range("--laps", 1, lapLimit, r, laps));

  auto playable = engine.assets().load<PlayableVehicles>("PlayableVehicles");
  if (!playable) return refuse(2, playable.message());
  const int carCount = int(playable.value()->vehicles.size());
  if (o.car && (*o.car < 0 || *o.car >= carCount))
    return refuse(2, "there is no car " + std::to_string(*o.car) + " (cars are 0 to " +
                         std::to_string(carCount - 1) + ")");
  // Without --car the stored car drives: the race set-up reads it (a damaged save's number
  // drives car 0, with a warning, and stays stored).

  handOverRaceStart(engine.store(), data, r, laps, racers, o.car);

  const std::string sceneName = raceSceneName(r, data);
  Status loaded = engine.loadSceneNow(sceneName);
  // From here on failures give status 1, for a scene that cannot be used; bad options and
  // unreadable data gave 2.
  if (!loaded) return refuse(1, "cannot load scene '" + sceneName + "': " + loaded.message());
  GameObject* managerObject = engine.scene().find(kManagerName);
  RaceManager* manager = managerObject ? managerObject->getComponent<RaceManager>() : nullptr;
  if (!manager)
    return refuse(1, "scene '" + sceneName + "' has no \"" + kManagerName + "\" with a Vek_SceneManager");
  // Added after the load because it belongs to the loaded scene, and given its manager before the
  // first step.
  RaceObserver& observer = engine.scene().createObject("Race Observer").addComponent<RaceObserver>();
  observer.manager = manager;

  auto allFinished = [&] {
    // all_of is true for an empty list, so without this test the race would count as finished
    // before it has started or has any racers.
    if (!manager->gameStarted || manager->racerInfo.empty()) return false;
    return std::all_of(manager->racerInfo.begin(), manager->racerInfo.end(),
                       [](const RacerInfo& info) { return info.finishedRace; });
  };
  using Clock = std::chrono::steady_clock;
  const auto wallStart = Clock::now();
  const double start = Time::timeAsDouble();
  bool handedOver = false;
  uint64_t frames = 0;
  // Two limits apply. The race clock counts only once countUp is set; the second limit, on
  // simulated time since the load, also ends a run whose countdown never finishes. With maxSeconds
  // 600 the loop stops at 600 s of race time or 660 s of simulated time, whichever comes first.
  while (!allFinished() && !engine.quitRequested() && !(manager->countUp && manager->gameTime >= o.maxSeconds) &&
         Time::timeAsDouble() - start < o.maxSeconds + 60.0) {
    engine.step();
    ++frames;
    if (engine.pendingSceneLoad() || !engine.hasScene()) break;
    // The player's car is handed over once, after the first step that leaves countUp set. The flag
    // stops a repeat on later frames, and afterFrame already sees the car handed over in that same
    // frame.
    if (!handedOver && manager->countUp) {
      handPlayerCarToComputer(*manager);
      handedOver = true;
    }
    if (o.afterFrame) o.afterFrame(engine);
  }
  const double wall = std::chrono::duration<double>(Clock::now() - wallStart).count();

  RaceRunOutcome out;
  RaceRunResult& result = out.result;
  result.raceName = data.raceNames[size_t(r)];
  result.complete = allFinished();
  result.frames = frames;
  result.simulatedSeconds = Time::timeAsDouble() - start;
  result.wallSeconds = wall;
  // Simulated time over wall time: 300 s run in 1.5 s gives 200. A wall time of zero gives 0
  // instead of a division by zero.
  result.speedup = wall > 0 ? result.simulatedSeconds / wall : 0.0;

  const auto* opponents = engine.assets().get<OpponentVehicles>("OpponentVehicles");
  std::vector<size_t> order(manager->racerInfo.size());
  // Indices are sorted, not the racers themselves, because the index also finds a racer's observer
  // record and opponent vehicle.
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Adding 1000 puts racers still driving behind the finishers: a final standing of 3 sorts as 3,
  // while an unfinished racer in position 1 sorts as 1001.
  auto placeOf = [&](size_t i) {
    const RacerInfo& info = manager->racerInfo[i];
    return info.finishedRace ? info.finalStanding : 1000 + info.position;
  };
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return placeOf(a) < placeOf(b); });
  const std::vector<RaceObserver::Record>& records = observer.records();
  int place = 0;
  for (size_t i : order) {
    const RacerInfo& info = manager->racerInfo[i];
    RaceRunResult::Racer racer;
    // An unfinished racer takes the number after the highest place given so far. After finishers
    // in 1 and 2, unfinished racers in positions 3 and 5 are listed as 3 and 4.
    racer.place = info.finishedRace ? info.finalStanding : ++place;
    place = std::max(place, racer.place);
    racer.name = info.racerName;
    racer.player = i == 0;
    // Index 0 is the player, so opponent i drives vehicle i - 1. A missing race data pointer or a
    // negative number falls back to car 0; a number past the end of the list leaves the car name
    // unset.
    if (i == 0) {
      const size_t car = size_t(std::max(manager->raceData ? manager->raceData->vehicleNumber : 0, 0));
      if (car < playable.value()->vehicles.size()) racer.car = std::string(playable.value()->vehicles[car].name());
    } else if (opponents && i - 1 < opponents->vehicles.size()) {
      racer.car = std::string(opponents->vehicles[i - 1].name());
    }
    racer.finished = info.finishedRace;
    // A racer without an observer record keeps the default times and counts.
    if (i < records.size()) {
      const RaceObserver::Record& record = records[i];
      racer.finishTime = record.finished ? record.finishTime : 0.0;
      racer.bestLap = record.bestLap;
      racer.laps = record.lapsDone;
      racer.putbacks = record.putBacks;
      racer.lowestHeight = record.lowestHeight;
    }
    result.racers.push_back(std::move(racer));
  }
  return out;
}

std::string raceResultJson(const RaceRunResult& result) {
  nlohmann::json racers = nlohmann::json::array();
  for (const RaceRunResult::Racer& r : result.racers) {
    // Values that do not exist become null, so a reader cannot take them for real times: the
    // finish time of an unfinished racer, a best lap of 0, and a lowest height that is not finite,
    // which JSON cannot express.
    racers.push_back({{"place", r.place},
                      {"name", r.name},
                      {"car", r.car},
                      {"player", r.player},
                      {"finished", r.finished},
                      {"finish_time", r.finished ? nlohmann::json(r.finishTime) : nlohmann::json()},
                      {"best_lap", r.bestLap > 0 ? nlohmann::json(r.bestLap) : nlohmann::json()},
                      {"laps", r.laps},
                      {"putbacks", r.putbacks},
                      {"lowest_height", std::isfinite(r.lowestHeight) ? nlohmann::json(r.lowestHeight)
                                                                      : nlohmann::json()}});
  }
  nlohmann::json doc = {{"race", result.raceName},
                        {"complete", result.complete},
                        {"racers", racers},
                        {"simulated_seconds", result.simulatedSeconds},
                        {"wall_seconds", result.wallSeconds},
                        {"speedup", result.speedup},
                        {"frames", result.frames}};
  return doc.dump(2) + "\n";
}

// Returns the status of a refused run, 1 for a time-out or a JSON file that cannot be written, and
// 0 otherwise. The time-out is reported last, so the table and the JSON file are still produced
// for an incomplete race.
int runRaceCommand(const RaceRunOptions& options) {
  RaceRunOutcome out = runRace(options);
  if (out.status != 0) {
    std::fprintf(stderr, "racer: %s\n", out.message.c_str());
    return out.status;
  }
  const RaceRunResult& result = out.result;
  std::printf("%-5s %-20s %-24s %-10s %-10s %4s %9s\n", "Place", "Name", "Car", "Finish", "Best lap",
              "Laps", "Put-backs");
  for (const RaceRunResult::Racer& r : result.racers) {
    // The star marks the player's row.
    const std::string name = r.name + (r.player ? " *" : "");
    const std::string finish = r.finished ? formatRaceTime(float(r.finishTime)) : std::string("DNF");
    const std::string best = r.bestLap > 0 ? formatRaceTime(float(r.bestLap)) : std::string("-");
    std::printf("%-5d %-20s %-24s %-10s %-10s %4d %9d\n", r.place, name.c_str(), r.car.c_str(),
                finish.c_str(), best.c_str(), r.laps, r.putbacks);
  }
  std::printf("%s: %.1f s simulated in %.3f s (%.0fx real time)%s\n", result.raceName.c_str(),
              result.simulatedSeconds, result.wallSeconds, result.speedup,
              result.complete ? "" : ", timed out");
  if (!options.jsonPath.empty()) {
    std::ofstream file(options.jsonPath, std::ios::binary | std::ios::trunc);
    file << raceResultJson(result);
    // Also catches a file that did not open, since writing to such a stream leaves it in a failed
    // state.
    if (!file) {
      std::fprintf(stderr, "racer: cannot write %s\n", options.jsonPath.c_str());
      return 1;
    }
  }
  if (!result.complete) {
    std::fprintf(stderr, "racer: the race timed out after %.0f s of race time\n", options.maxSeconds);
    return 1;
  }
  return 0;
}

// The options are bound to the fields of o, so o must outlive the parsing of app. Racers, laps and
// car stay empty when not given, which is how runRace knows to use the stored or authored values.
CLI::App* addRaceCommand(CLI::App& app, RaceRunOptions& o) {
  auto* command = app.add_subcommand("race", "Run a race headless with the computer driving every car");
  command->fallthrough();
  // The numbers are checked against the race data once it is loaded; these bounds only keep
  // them whole and sane.
  command->add_option("--race", o.race, "Race number (default 0)")->check(wholeNumber(0, 9999));
  command->add_option("--racers", o.racers, "Racers, the player's car included")
      ->check(wholeNumber(1, 9999));
  command->add_option("--laps", o.laps, "Laps")->check(wholeNumber(1, 9999));
  command->add_option("--seed", o.seed, "Seed of the random source")->check(seedNumber());
  command->add_option("--car", o.car, "The player's car number")->check(wholeNumber(0, 9999));
  command->add_option("--json", o.jsonPath, "Write the results to this JSON file")->check(notEmpty());
  // An empty folder name means "store in memory" to runRace, so it is not accepted as an explicit
  // value.
  command->add_option("--data-dir", o.dataDir, "Save store folder (default: a store in memory)")
      ->check(notEmpty());
  command->add_option("--asset-dir", o.assetDir, "Folder holding the game's assets")->check(notEmpty());
  command->add_option("--max-seconds", o.maxSeconds, "Give up after this much race time (s)")
      ->check(secondsUpTo(1'000'000));
  return command;
}

}  // namespace racer
