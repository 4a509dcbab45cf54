#pragma once
// AutopilotAssist: while the computer drives the player's car, the car gets the same
// opponent assist (OpponentAssist) as every other computer-driven car: feelers that steer
// around cars and walls, caution, and the put-back when it is stuck or makes no progress.
// Without it the player's computer driver rams slower cars and, since it never reverses,
// stays wherever it spun against a barrier.
//
// The race manager restarts an assist's no-progress timer only for opponents, so this
// behaviour does it for the player's car: in the fixed step after the car passed its next
// checkpoint (or began a lap), before the frame's assist update.
#include <cstdint>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class OpponentAssist;
class RaceManager;
struct RacerInfo;

class AutopilotAssist : public Behaviour {
 public:
  Ref<RaceManager> manager;       ///< the race
  Ref<OpponentAssist> helper;     ///< the assist added to the car
  int32_t racerIndex = 0;         ///< the car's index in the race manager's list

  /// Gives racer `index`'s car an assist set up like the first opponent's (or like the
  /// shipped opponents' when there is none) and this behaviour. Does nothing when the car
  /// already has an assist.
  static void attach(RaceManager& manager, int32_t index);

  void onFixedUpdate() override;

 private:
  int32_t lap_ = -1;
  int32_t passed_ = -1;
};

}  // namespace racer
