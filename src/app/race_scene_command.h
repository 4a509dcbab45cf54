#pragma once
// racer make-race-scene --track NAME --race N [--out FILE]
//
// Writes the race scene of race N from the track file assets/tracks/NAME.json: the track
// surface, the computer drivers' route, the numbered checkpoints under the race manager (the
// last on the start line), the twelve grid slots, the camera, the sun, the level manager and
// the HUD. The HUD, its windows and the dashboard are copied from the "Race HUD" template (or
// from a scene holding a wired HUD, --hud-scene), so every race shares one layout. The same
// inputs always give the same file.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace CLI {
class App;
}

namespace racer {

class AssetDatabase;
class TrackAsset;

struct RaceSceneOptions {
  std::string track;     ///< track file name under assets/tracks/
  int race = -1;         ///< race number (>= 0): the scene is named N + race name
  std::string out;       ///< output file; empty = assets/scenes/<scene name>.json
  std::string assetDir;  ///< asset root; empty = the game's own
  std::string hudScene;  ///< scene whose HUD every race scene copies; empty = the template
  std::string hudTemplate = "Race HUD";  ///< template of the HUD when no scene is given
  float readyTime = 3.0f;                ///< countdown before the start (s, 0..60)
  bool check = false;  ///< write nothing; fail when the file differs from what would be written
};

/// The scene's name: the race number followed directly by the race's name in RaceData (the
/// track's name when RaceData has no entry for the race).
std::string raceSceneNameFor(AssetDatabase& assets, const TrackAsset& track, int race);

/// Builds the scene document from a loaded track and the HUD source document (see
/// race_hud_source.h). Errors name the HUD source when an object the race needs is missing.
Result<nlohmann::json> buildRaceScene(AssetDatabase& assets, const TrackAsset& track,
                                      const nlohmann::json& hudSource,
                                      const RaceSceneOptions& options);

/// Adds the `make-race-scene` subcommand to `app`, filling `options`; returns it.
CLI::App* addRaceSceneCommand(CLI::App& app, RaceSceneOptions& options);

/// The command: loads the track and the HUD source, builds the scene, checks that it loads,
/// writes it and prints one line. Returns 0, or 2 with one line on stderr.
int makeRaceScene(const RaceSceneOptions& options);

}  // namespace racer
