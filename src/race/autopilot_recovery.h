#pragma once
// AutopilotRecovery: what a player does when the car is stuck, for the player's car while
// the computer drives it. The opponents have their assist; the player's car has none, and
// its computer driver never reverses, so a car that spun round against a barrier would
// stay there. When the car has been almost still for stuckSeconds of race time (and has not
// finished), this asks the race manager to put it back at the last checkpoint it passed
// (the same operation as the on-screen reset) and points it along the course there.
//
// The autopilot adds it to the player's car at the hand-over; it counts its put-backs.
#include <cstdint>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class RigidBody;
class Vek_SceneManager;

class AutopilotRecovery : public Behaviour {
 public:
  float stuckSpeed = 1.5f;    ///< speed below which the car counts as still (m/s, > 0)
  float stuckSeconds = 4.0f;  ///< still time before a put-back (s, > 0)

  Ref<Vek_SceneManager> manager;  ///< the race (set by whoever adds this)
  int32_t racerIndex = 0;         ///< the car's index in the race manager's list

  int32_t putBacks() const { return putBacks_; }
  float stillTime() const { return still_; }

  void onStart() override;
  void onUpdate() override;

 private:
  void putBack();

  Ref<RigidBody> body_;
  float still_ = 0.0f;
  int32_t putBacks_ = 0;
};

}  // namespace racer
