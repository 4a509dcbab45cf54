#pragma once
// Race tools of the `racer` command:
//   racer edit waypoints --scene NAME --total N
//       runs the checkpoint tool of the race scene NAME with N checkpoints and saves the file;
//   racer --headless --race N --racers K --laps L --autopilot
//       starts race N the way the garage would and lets the computer drive every car,
//       the player's included, then prints the results.
#include <cstdint>
#include <optional>
#include <string>

namespace racer {

struct WaypointEditOptions {
  std::string scene;     ///< race scene name (a file under assets/scenes/)
  int total = 0;         ///< checkpoints wanted (1..100)
  std::string assetDir;  ///< asset root; empty = the game's own
};

/// Opens the scene without playing it, sets the race manager's totalCheckpoints, runs
/// layOutCheckpoints with configureMode On, writes the scene back and prints the tool's
/// log lines. Returns 0, or 2 with one line on stderr for a bad name, count or scene file.
int editWaypoints(const WaypointEditOptions& options);

struct AutopilotRaceOptions {
  int race = 0;                 ///< race number (index into RaceData)
  std::optional<int> racers;    ///< racers, player included (1..racerLimit); default: as authored
  std::optional<int> laps;      ///< laps (1..lapLimit); default: as authored
  std::string dataDir;          ///< save store folder; empty = the user's data folder
  std::string assetDir;         ///< asset root; empty = the game's own
  uint64_t seed = 1;            ///< seed of the shared random source
  double frameTime = 0.02;      ///< headless frame length (s)
  double timeLimit = 1800.0;    ///< game time after which the race is given up (s, > 0)
};

/// Writes the race choice to the store and the racer count to RaceData (as the garage's race
/// start does), loads the race scene, hands the player's car to its computer driver when the
/// cars are released, and runs until every racer has finished. Prints places, names and
/// times. Returns 0 when all finished, 1 on a time-out or a scene that did not load, 2 for
/// bad options.
int runAutopilotRace(const AutopilotRaceOptions& options);

}  // namespace racer
