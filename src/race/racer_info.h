#pragma once
// RacerInfo: the live record of one racer in a race: where it stands (RacerProgress, kept by
// the race rules) and the car and drivers the race scene gave it. Index 0 of the race
// manager's list is always the player, 1 .. N-1 the opponents in spawn order.
#include <string>

#include "platform/scene/ref.h"
#include "race/race_rules.h"

namespace racer {

class CarAiControl;
class GameObject;
class OpponentAssist;
class WaypointProgressTracker;

struct RacerInfo : RacerProgress {
  std::string racerName;             ///< racer's name; also the name of its car object
  Ref<GameObject> racer;             ///< the racer's spawned car
  Ref<GameObject> targetCheckpoint;  ///< checkpoint to reach next
  Ref<OpponentAssist> assist;        ///< the car's opponent assist
  Ref<CarAiControl> aiControl;       ///< the car's computer driver
  Ref<WaypointProgressTracker> progressTracker;  ///< the car's route progress tracker

  template <class V>
  void reflect(V& v) {
    v("racerName", racerName)("racer", racer)("position", position)("lap", lap)(
        "finishedRace", finishedRace)("finalStanding", finalStanding)("finishTime", finishTime)(
        "currentWaypoint", targetCheckpoint)("nextWP", checkpointsPassed)(
        "checkpointDistance", checkpointDistance)("positionScore", positionScore)(
        "distanceScore", distanceScore)("totalScore", totalScore)("aIHelper", assist)(
        "aIController", aiControl)("waypointController", progressTracker);
  }
};

}  // namespace racer
