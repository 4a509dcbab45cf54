#pragma once
// The graphics quality level a run starts at. A level asked for on the command line holds
// for that run only; otherwise the saved "Quality" level; otherwise (a new save) the level a
// quick measurement of this machine's drawing speed suggests, which is saved once the first
// frame has run (the garage's first start may still wipe the store before that). Headless
// runs measure nothing and keep the engine's default level.
#include <optional>
#include <string>

#include "platform/core/result.h"

namespace racer {

class Engine;

struct StartupQuality {
  int level = -1;                    ///< the level the run starts at (-1: left as it was)
  std::optional<int> saveAfterFirstFrame;  ///< a measured first-run level to save
  std::string how;                   ///< one line saying where the level came from
};

/// Sets the engine's quality level for the start of a run (expensive changes applied).
/// `requested` is a level name or index from the command line ("" for none); a name or
/// index that is not one of the levels fails with a message listing them.
Result<StartupQuality> applyStartupQuality(Engine& engine, const std::string& requested);

/// Saves a measured first-run level unless the store got one meanwhile.
void saveFirstRunQuality(Engine& engine, const StartupQuality& startup);

}  // namespace racer
