/*
 * attach puts two components on one racer's car, the assist and a watcher, and records the assist
 * in the race manager's list, where the fall recovery also looks for it. From then on the watcher
 * compares the racer's lap and checkpoint count with the last pair it saw, once per fixed step,
 * and a change restarts the assist's timer.
 */
#include "race/autopilot_assist.h"

#include "platform/scene/game_object.h"
#include "race/opponent_assist.h"
#include "race/race_manager.h"

namespace racer {

void AutopilotAssist::attach(RaceManager& manager, int32_t index) {
  if (index < 0 || size_t(index) >= manager.racerInfo.size()) return;
  RacerInfo& info = manager.racerInfo[size_t(index)];
  GameObject* car = info.racer.get();
  if (!car || car->getComponent<OpponentAssist>()) return;

  const OpponentAssist* model = nullptr;
  for (const RacerInfo& other : manager.racerInfo)
    if (OpponentAssist* h = other.assist.get()) {
      model = h;
      break;
    }
  OpponentAssist& helper = car->addComponent<OpponentAssist>();
  if (model) {
    helper.forwardHitLength = model->forwardHitLength;
    helper.sideHitLength = model->sideHitLength;
    helper.leftAngleDegree = model->leftAngleDegree;
    helper.rightAngleDegree = model->rightAngleDegree;
    helper.avoidTagName = model->avoidTagName;
    helper.rotationSpeed = model->rotationSpeed;
    helper.resetAfter = model->resetAfter;
    helper.stuckReset = model->stuckReset;
  } else {  // what the shipped opponents carry
    helper.forwardHitLength = 12.0f;
    helper.sideHitLength = 3.0f;
    helper.leftAngleDegree = -25.0f;
    helper.rightAngleDegree = 25.0f;
    helper.avoidTagName = "Car";
    helper.rotationSpeed = 4.0f;
    helper.resetAfter = 30.0f;
    helper.stuckReset = 3.0f;
  }
  // The assist uses this number as its own index into racerInfo, so it must be this car's place in
  // the list.
  helper.opponentNumber = index;
  info.assist = &helper;

  AutopilotAssist& watch = car->addComponent<AutopilotAssist>();
  watch.manager = &manager;
  watch.helper = &helper;
  watch.racerIndex = index;
}

void AutopilotAssist::onFixedUpdate() {
  RaceManager* race = manager.get();
  OpponentAssist* assist = helper.get();
  // A negative index becomes a huge size_t and fails the same range test.
  if (!race || !assist || size_t(racerIndex) >= race->racerInfo.size()) return;
  const RacerInfo& info = race->racerInfo[size_t(racerIndex)];
  if (info.lap != lap_ || info.checkpointsPassed != passed_) {
    // lap_ is still -1 on the first pass, which only records the starting values.
    if (lap_ >= 0) assist->resetTimer();
    lap_ = info.lap;
    passed_ = info.checkpointsPassed;
  }
}

}  // namespace racer
