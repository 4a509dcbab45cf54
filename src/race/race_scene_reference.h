#pragma once
// RaceSceneReference: the race scene's windows, labels and course objects that
// the race manager drives, authored with the scene.
#include <vector>

#include "platform/math/vec2.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class RectTransform;
class Text;
class WaypointCircuit;

struct RaceSceneReference {
  // Game Object Reference
  Ref<GameObject> pauseWindow;         ///< shown while paused
  Ref<GameObject> raceCompleteWindow;  ///< results window, shown at the player's finish
  Ref<GameObject> racePositionWindow;  ///< standings panel, hidden at the player's finish
  Ref<GameObject> nextLevelButton;     ///< next-race button of the results window
  Ref<GameObject> cameraSwitchButton;  ///< not read by the race logic
  Ref<GameObject> pauseButton;         ///< not read by the race logic
  Ref<GameObject> wrongWayWarning;     ///< wrong-way sign
  Ref<GameObject> miniMap;             ///< hidden at the player's finish
  Ref<GameObject> miniMapBorder;       ///< hidden at the player's finish

  // Waypoint References
  Ref<GameObject> checkpointArrow;  ///< 3D arrow at the player's next checkpoint
  Ref<WaypointCircuit> circuit;     ///< the route (not read by the race logic)

  // UI Text Reference
  std::vector<Ref<Text>> positionText;             ///< entry p-1 shows place p
  std::vector<Ref<RectTransform>> positionObject;  ///< the rows holding those lines
  std::vector<Vec2> displayPositions;              ///< not read by the race logic
  Ref<Text> playerPositionText;                    ///< "2/6"
  Ref<Text> playerLapText;                         ///< "Lap     1 / 3"
  Ref<Text> timerText;                             ///< race clock
  Ref<Text> completeTime;                          ///< results: finish time
  Ref<Text> finalStanding;                         ///< results: final place
  Ref<Text> rewardText;                            ///< results: reward

  template <class V>
  void reflect(V& v) {
    v("pauseWindow", pauseWindow)("raceCompleteWindow", raceCompleteWindow)(
        "racePositionWindow", racePositionWindow)("nextLevelButton", nextLevelButton)(
        "cameraSwitchButton", cameraSwitchButton)("pauseButton", pauseButton)(
        "wrongWayWarning", wrongWayWarning)("miniMap", miniMap)("miniMapBorder", miniMapBorder);
    v("WaypointArrow", checkpointArrow)("waypointCircut", circuit);
    v("positionText", positionText)("positionObject", positionObject)(
        "displayPositions", displayPositions)("playerPositionText", playerPositionText)(
        "playerLapText", playerLapText)("timerText", timerText)("completeTime", completeTime)(
        "finalStanding", finalStanding)("rewardText", rewardText);
  }
};

}  // namespace racer
