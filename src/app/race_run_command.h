#pragma once
// `racer race`: one race run headless with the computer driving every car, from the
// garage's hand-over to the moment the last racer finishes, with a results table and
// a JSON copy of it.
//
//   racer race --race N --racers K --laps L --seed S [--car C] [--json FILE]
//              [--data-dir DIR] [--asset-dir DIR] [--max-seconds T]
//
// One frame is one physics step. The same build, options and seed give the same
// results to the bit. The player's store is only used with --data-dir; otherwise the
// run keeps an in-memory store.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace CLI {
class App;
}

namespace racer {

class Engine;

struct RaceRunOptions {
  int race = 0;                ///< race number (index into RaceData)
  std::optional<int> racers;   ///< racers, player included (1..racerLimit); default: as authored
  std::optional<int> laps;     ///< laps (1..lapLimit); default: as authored
  std::optional<int> car;      ///< the player's car number (PlayableVehicles); default: the store's
  uint64_t seed = 1;           ///< seed of the shared random source
  std::string jsonPath;        ///< results file; empty = none
  std::string dataDir;         ///< save store folder; empty = an in-memory store
  std::string assetDir;        ///< asset root; empty = the game's own
  double maxSeconds = 1800.0;  ///< race time after which the run is given up (s, > 0)
  double frameTime = 0.02;     ///< frame and physics step length (s, 0 < t <= 0.25)
  /// Nothing is drawn or heard (Engine::Config::simulationOnly): no audio mix, trails, smoke
  /// or skid marks are made. The results are the same bits either way.
  bool simulationOnly = true;
  /// Called after every frame of the race (tests: state hashes). Not called for set-up.
  std::function<void(Engine&)> afterFrame;
};

struct RaceRunResult {
  struct Racer {
    int place = 0;            ///< final place; unfinished racers follow in running order
    std::string name;
    std::string car;          ///< the car template's name
    bool finished = false;
    double finishTime = 0.0;  ///< race clock at the finish (s); 0 when unfinished
    double bestLap = 0.0;     ///< fastest completed lap (s); 0 = none
    int laps = 0;             ///< laps completed
    int putbacks = 0;         ///< put-backs onto the course (opponent assist, fall recovery)
    /// Lowest height of the car's middle above the road surface (m); negative: it was below
    /// the road. Infinity when the race scene has no track to measure against.
    double lowestHeight = std::numeric_limits<double>::infinity();
    bool player = false;
  };
  std::string raceName;
  std::vector<Racer> racers;  ///< in finishing order
  bool complete = false;      ///< every racer finished within maxSeconds
  double simulatedSeconds = 0.0;  ///< game time run, countdown included (s)
  double wallSeconds = 0.0;       ///< real time of those frames (s)
  double speedup = 0.0;           ///< simulated / wall seconds
  uint64_t frames = 0;
};

struct RaceRunOutcome {
  int status = 0;       ///< 0 ran, 1 the scene did not load, 2 bad options
  std::string message;  ///< one line when status != 0
  RaceRunResult result;
};

/// Sets the race up as the garage does, runs it and gathers the results. Prints nothing.
RaceRunOutcome runRace(const RaceRunOptions& options);

/// The results as JSON: {"race", "complete", "racers": [...], "simulated_seconds",
/// "wall_seconds", "speedup", "frames"}.
std::string raceResultJson(const RaceRunResult& result);

/// Runs the race, prints the table and writes the JSON. Exit status: 0 everyone finished,
/// 1 a time-out or a scene that did not load, 2 bad options (one line on stderr).
int runRaceCommand(const RaceRunOptions& options);

/// Adds the `race` subcommand, filling `options` when it is parsed.
CLI::App* addRaceCommand(CLI::App& app, RaceRunOptions& options);

}  // namespace racer
