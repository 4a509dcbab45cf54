/*
 * Accumulates the time the car spends nearly still while the race clock runs, and calls putBack
 * once the limit is reached.
 */
#include "race/autopilot_recovery.h"

#include "platform/core/log.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "race/vek_scene_manager.h"

namespace racer {

void AutopilotRecovery::onStart() { body_ = getComponent<RigidBody>(); }

void AutopilotRecovery::onUpdate() {
  Vek_SceneManager* race = manager.get();
  RigidBody* body = body_.get();
  // Clears the count too, so waiting before the start never adds up to a put-back.
  if (!race || !body || !race->countUp || size_t(racerIndex) >= race->racerInfo.size() ||
      race->racerInfo[size_t(racerIndex)].finishedRace) {
    still_ = 0.0f;
    return;
  }
  // One frame at or above stuckSpeed restarts the count from zero.
  still_ = body->velocity().length() < stuckSpeed ? still_ + Time::deltaTime() : 0.0f;
  if (still_ >= stuckSeconds) putBack();
}

void AutopilotRecovery::putBack() {
  still_ = 0.0f;
  Vek_SceneManager& race = *manager;
  const RacerInfo& info = race.racerInfo[size_t(racerIndex)];
  race.ResetLostPlayer(racerIndex);
  // Face the way the course runs at that checkpoint, at rest.
  const int passed = info.nextWP > 0 ? info.nextWP - 1 : int(race.Waypoints.size()) - 1;
  if (passed >= 0 && size_t(passed) < race.Waypoints.size())
    if (GameObject* checkpoint = race.Waypoints[size_t(passed)].get())
      transform().setRotation(checkpoint->transform().rotation());
  if (RigidBody* body = body_.get()) {
    body->setVelocity(Vec3{});
    body->setAngularVelocity(Vec3{});
  }
  ++putBacks_;
  Log::info("race", "autopilot put " + info.racerName + "'s car back at checkpoint " +
                        std::to_string(passed + 1));
}

}  // namespace racer
