#pragma once
// FallRecovery: puts a racer's car back on the course the moment it falls out of the world,
// instead of letting it fall until the opponent assist gives up on it. The race manager adds
// it to its own object when it spawns the cars; it looks at every racer's car each physics
// step.
//
// A car has fallen when it is more than fallDepth below the lowest road: that of the scene's
// track, or, in a scene without one, the lowest of the race's checkpoints, starting places
// and route points. A fallen car is put back at once and at rest:
//  - a car with an opponent assist (every opponent, and the player's car while the computer
//    drives it) goes where the assist puts cars back, the target of its route tracker, and
//    counts as one of the assist's put-backs;
//  - the player's own car goes onto the checkpoint it passed last (as resetLostRacer does),
//    facing along the course.
#include <cstdint>
#include <limits>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class RaceManager;

class FallRecovery : public Behaviour {
 public:
  float fallDepth = 3.0f;  ///< how far below the lowest road a car counts as fallen (m, > 0)

  template <class V>
  void reflect(V& v) {
    v("fallDepth", fallDepth);
  }
  RACER_REFLECT()

  /// World height below which a car has fallen (m); worked out at the first step.
  float fallLimit();
  /// Put-backs of racer `racer`'s car onto its last checkpoint (cars without an assist).
  int32_t putBacks(size_t racer) const { return racer < putBacks_.size() ? putBacks_[racer] : 0; }

  void onFixedUpdate() override;

 private:
  float lowestRoad(const RaceManager& race) const;
  void putBackOnCheckpoint(RaceManager& race, size_t racer, GameObject& car);

  Ref<RaceManager> race_;
  float fallLimit_ = -std::numeric_limits<float>::infinity();
  bool limitKnown_ = false;
  std::vector<int32_t> putBacks_;
};

}  // namespace racer
