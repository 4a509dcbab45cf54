#pragma once
// RaceAutopilot: lets the computer driver drive the player's car. While it is switched on,
// every race scene that loads hands the player's car over when the cars are released: the
// car's computer driver and route tracker come on and the player's input goes off, the same
// switch the race manager makes when the player finishes. Used by `racer --autopilot` and by
// the {"autopilot": true} script step.
#include "platform/engine/engine_module.h"
#include "platform/scene/ref.h"

namespace racer {

class RaceManager;

/// Turns on the player's computer driver and route tracker and turns off the player's input
/// (racer 0 of the race manager), and gives the car the opponents' assist (AutopilotAssist).
/// Safe before the cars exist: it changes what is there.
void handPlayerCarToComputer(RaceManager& manager);

class RaceAutopilot : public EngineModule {
 public:
  /// On: the player's car of every race from now on is driven by the computer (a race
  /// whose cars are already out is taken over at the end of this frame).
  void setEnabled(bool on) { enabled_ = on; }
  bool enabled() const { return enabled_; }
  /// The player's car of the active scene has been handed over.
  bool handedOver() const { return handedOver_; }

  void endFrame(Engine& engine) override;
  void sceneLoaded(Engine& engine, Scene& scene) override;

 private:
  bool enabled_ = false;
  bool handedOver_ = false;
  Ref<RaceManager> manager_;  ///< the active scene's race manager, if it is a race
};

}  // namespace racer
