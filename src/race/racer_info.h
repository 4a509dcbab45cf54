#pragma once
// RacerInfo: the live record of one racer in a race. Index 0 of the race
// manager's list is always the player, 1 .. N-1 the opponents in spawn order.
#include <cstdint>
#include <string>

#include "platform/scene/ref.h"

namespace racer {

class CarAiControl;
class GameObject;
class OpponentAssist;
class WaypointProgressTracker;

struct RacerInfo {
  std::string racerName;            ///< racer's name; also the name of its car object
  Ref<GameObject> racer;            ///< the racer's spawned car
  int32_t position = 1;             ///< current place (1-based)
  int32_t lap = 1;                  ///< lap the racer is on (1-based)
  bool finishedRace = false;        ///< the racer has finished
  int32_t finalStanding = 0;        ///< place frozen at the finish
  float finishTime = 0.0f;          ///< race time at the finish (s); the player's only
  Ref<GameObject> targetCheckpoint;  ///< checkpoint to reach next
  int32_t checkpointsPassed = 0;     ///< checkpoints passed on this lap (0 .. totalCheckpoints-1)
  float checkpointDistance = 0.0f;   ///< straight-line distance to targetCheckpoint (m)
  float positionScore = 0.0f;       ///< +2 per checkpoint, +100 per new lap
  float distanceScore = 0.0f;       ///< -(checkpointDistance / 500)^2
  float totalScore = 0.0f;          ///< positionScore + distanceScore; the ranking key
  Ref<OpponentAssist> assist;       ///< the car's opponent assist
  Ref<CarAiControl> aiControl;      ///< the car's computer driver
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
