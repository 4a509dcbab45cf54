// The autopilot that hands the player's car to the computer driver at the release.
#include <gtest/gtest.h>

#include <memory>

#include "platform/startup/standard_engine.h"
#include "race/race_autopilot.h"
#include "race/opponent_assist.h"
#include "race_world.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer::test {
namespace {

// Fixture that plays whole race scenes in an engine carrying the autopilot module. A test switches
// the module on or off, loads a race, steps it to the countdown or the release, and then compares
// handedOver() with the enabled flags of the components that can drive the player's car. Engine
// and module outlive the races loaded within a test, so state left over from one race would show
// in the next.
struct Autopilot : ::testing::Test {
  Autopilot() { registerGameTypes(); }
  StandardEngine engine{raceTestConfig()};
  // The engine takes ownership and this is a reference into it, so engine must stay declared
  // first.
  RaceAutopilot& autopilot = engine.addModule(std::make_unique<RaceAutopilot>());

  RaceManager& loadRace() {
    EXPECT_TRUE(engine.loadSceneNow("0TestRace").isOk()) << engine.lastLoadError();
    return *engine.scene().find("Race Scene Manager")->getComponent<RaceManager>();
  }
  /// Frames until the cars are released (the countdown is a few seconds).
  static void runToRelease(Engine& engine, RaceManager& manager) {
    // The frame limit turns a countdown that never ends into a failed assertion instead of a hang.
    for (int i = 0; i < 2000 && !manager.countUp; ++i) engine.step();
    ASSERT_TRUE(manager.countUp);
  }
  // A handover is three switches: AI control on, progress tracker on, user control off. A partial
  // one counts as not driving.
  static bool computerDrives(RaceManager& manager) {
    const RacerInfo& player = manager.racerInfo.at(0);
    return player.aiControl->enabled() && player.progressTracker->enabled() &&
           !manager.playerController->enabled();
  }
};

TEST_F(Autopilot, DrivesThePlayersCarFromTheReleaseOnlyWhileSwitchedOn) {
  struct Case {
    const char* name;
    bool onBeforeRace;
    bool onAfterRelease;
    bool computerDrives;
  } cases[] = {
      {"off: the player drives", false, false, false},
      {"on before the race", true, true, true},
      {"switched on during the race", false, true, true},
      {"switched off again before the release", true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Set before loading, because the module still holds the setting of the previous case.
    autopilot.setEnabled(c.onBeforeRace);
    RaceManager& manager = loadRace();
    for (int i = 0; i < 2000 && !manager.readyTimer; ++i) engine.step();
    ASSERT_FALSE(manager.racerInfo.empty());
    EXPECT_FALSE(autopilot.handedOver()) << "nothing changes hands during the countdown";
    EXPECT_FALSE(manager.racerInfo[0].aiControl->enabled());
    // Switching off here, still in the countdown, is what the last case tests. The third case is
    // already off and goes on after the release.
    if (!c.onAfterRelease) autopilot.setEnabled(false);
    runToRelease(engine, manager);
    autopilot.setEnabled(c.onAfterRelease);
    // A switch made after the release needs a frame to take effect.
    engine.step();
    EXPECT_EQ(autopilot.handedOver(), c.computerDrives);
    EXPECT_EQ(computerDrives(manager), c.computerDrives);
  }
}

TEST_F(Autopilot, TakesOverAgainInEveryLaterRaceAndLeavesOtherScenesAlone) {
  autopilot.setEnabled(true);
  for (int race = 0; race < 2; ++race) {
    SCOPED_TRACE(race);
    RaceManager& manager = loadRace();
    // In the second pass this shows that loading a race clears the handover of the one before.
    EXPECT_FALSE(autopilot.handedOver());
    runToRelease(engine, manager);
    EXPECT_TRUE(autopilot.handedOver());
    EXPECT_TRUE(computerDrives(manager));
  }
  // A scene without a race manager must end the handover too.
  engine.newScene("Garage").createObject("Lonely");
  for (int i = 0; i < 5; ++i) engine.step();
  EXPECT_FALSE(autopilot.handedOver());
}

TEST_F(Autopilot, GivesThePlayersCarTheOpponentsAssistAndRestartsItsTimerOnProgress) {
  autopilot.setEnabled(true);
  RaceManager& manager = loadRace();
  for (int i = 0; i < 2000 && !manager.readyTimer; ++i) engine.step();
  ASSERT_GE(manager.racerInfo.size(), 2u);
  // The test race's opponents carry no assist: give the first one an unusual one.
  OpponentAssist& model = manager.racerInfo[1].racer->addComponent<OpponentAssist>();
  model.forwardHitLength = 7.0f;
  model.sideHitLength = 2.0f;
  model.avoidTagName = "Car";
  model.resetAfter = 25.0f;
  model.stuckReset = 2.0f;
  model.opponentNumber = 1;
  // Linked before the release, because the handover is where the player's assist takes over these
  // values.
  manager.racerInfo[1].assist = &model;
  runToRelease(engine, manager);
  engine.step();
  const OpponentAssist* opponent = manager.racerInfo[1].assist.get();
  const OpponentAssist* assist = manager.racerInfo[0].assist.get();
  ASSERT_NE(opponent, nullptr);
  ASSERT_NE(assist, nullptr);
  EXPECT_EQ(&assist->gameObject(), manager.racerInfo[0].racer.get());
  // The number is the player's own index, not the model's 1.
  EXPECT_EQ(assist->opponentNumber, 0);
  EXPECT_EQ(assist->forwardHitLength, opponent->forwardHitLength);
  EXPECT_EQ(assist->avoidTagName, opponent->avoidTagName);
  EXPECT_EQ(assist->resetAfter, opponent->resetAfter);
  EXPECT_EQ(assist->stuckReset, opponent->stuckReset);

  // The race manager restarts only the opponents' timers; the player's restarts too.
  const RacerInfo& player = manager.racerInfo[0];
  for (int passed = 0; passed < 3; ++passed) {
    // Joins lap and checkpoints into one number that changes with either: lap 1 with 3 passed
    // gives 103, lap 2 with 0 gives 200.
    const int before = player.checkpointsPassed + 100 * player.lap;
    int frames = 0;
    while (player.checkpointsPassed + 100 * player.lap == before && frames < 3000) {
      engine.step();
      ++frames;
    }
    ASSERT_LT(frames, 3000) << "the car reached no checkpoint";
    engine.step();  // the restart comes in the next fixed step, before the assist's update
    // A small bound instead of zero, since the assist's update may already have added a frame's
    // time.
    EXPECT_LT(assist->timer, 0.1f) << "checkpoint " << passed;
  }
  // Handing over again (a second call) adds no second assist.
  handPlayerCarToComputer(manager);
  EXPECT_EQ(manager.racerInfo[0].racer->getComponents<OpponentAssist>().size(), 1u);
}

}  // namespace
}  // namespace racer::test
