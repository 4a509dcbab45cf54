#pragma once
// The HUD that every generated race scene carries. It comes either from the "Race HUD"
// template (the race screen's layout, made by tools/race_hud/make_race_hud.py) or from a
// scene that already holds a wired HUD (the race test scene). Both are turned into one
// shape: a scene document with the top-level objects "Canvas", "Waypoint Arrow",
// "Open World Manager", "Race Scene Manager" (its RaceManager's managerReference points
// into the canvas) and "Level Manager" (its pause text and restart button).
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/result.h"

namespace racer {

class AssetDatabase;

/// Wires a HUD template's object tree (the "object" of a template file): finds the windows,
/// labels, buttons and standings rows by their names and fills the race manager's and the
/// level manager's references with them. `label` names the source in messages; a missing
/// object is an error naming it.
Result<nlohmann::json> hudSourceFromTemplate(const nlohmann::json& hudObject,
                                             const std::string& label);

/// Loads the HUD source: the scene `sceneName` when it is not empty, else the template
/// `templateName`.
Result<nlohmann::json> loadHudSource(AssetDatabase& assets, const std::string& sceneName,
                                     const std::string& templateName);

}  // namespace racer
