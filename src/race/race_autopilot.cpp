#include "race/race_autopilot.h"

#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "race/autopilot_assist.h"
#include "race/race_manager.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

void handPlayerCarToComputer(RaceManager& manager) {
  if (!manager.racerInfo.empty()) {
    RacerInfo& player = manager.racerInfo.front();
    if (player.aiControl) player.aiControl->setEnabled(true);
    if (player.progressTracker) player.progressTracker->setEnabled(true);
    // Driven like an opponent, with the opponents' assist.
    AutopilotAssist::attach(manager, 0);
  }
  if (manager.playerController) manager.playerController->setEnabled(false);
}

void RaceAutopilot::sceneLoaded(Engine& /*engine*/, Scene& scene) {
  handedOver_ = false;
  manager_ = nullptr;
  if (GameObject* object = scene.findIncludingInactive("Race Scene Manager"))
    manager_ = object->getComponent<RaceManager>();
}

void RaceAutopilot::endFrame(Engine& /*engine*/) {
  // The release is the frame the race clock starts; the check runs after the whole frame,
  // so the race's own switch-on of the player's input is already done.
  if (!enabled_ || handedOver_) return;
  RaceManager* manager = manager_.get();
  if (!manager || !manager->countUp) return;
  handPlayerCarToComputer(*manager);
  handedOver_ = true;
}

}  // namespace racer
