// Checkpoint passages in the race scene: the record and target follow the rules, markers and
// gates, the player's results, rewards and what the finish saves.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/physics/box_collider.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/store/progress_store.h"
#include "race/checkpoint_arch.h"
#include "platform/scene/type_registry.h"
#include "race_world.h"
#include "support/temp_dir.h"
#include "support/test_names.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_user_control.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer::test {
namespace {

struct Passage : RaceWorld {
  explicit Passage(Engine::Config config = raceTestConfig()) : RaceWorld(config) {}
  /// Four checkpoints, two laps, `racers` racers placed at the start; the player's car carries
  /// the switches the finish flips.
  void setUpRace(int racers = 3, int laps = 2) {
    makeManager(racers, 4, laps);
    activateManager();
    placeRacers();
    GameObject& player = car(0);
    auto& driver = player.addComponent<CarAiControl>();
    driver.setEnabled(false);
    auto& tracker = player.addComponent<WaypointProgressTracker>();
    tracker.setEnabled(false);
    auto& input = player.addComponent<CarUserControl>();
    input.setEnabled(false);  // stands for the released player input; never stepped here
    info(0).aiControl = driver;
    info(0).progressTracker = tracker;
    manager->playerController = input;
  }
  ProgressStore& store() { return engine.store(); }
  GameObject& window(const char* name) { return *scene.findIncludingInactive(name); }
};

// Which passages count is the rules' (RaceRules, tested on their own); here the racer's record
// and its target checkpoint follow them.
TEST_F(Passage, TheRacersRecordAndTargetFollowTheRules) {
  struct Case {
    const char* what;
    std::vector<int> passages;  // checkpoint numbers reported for racer 1, in order
    int lap;
    float score;
    bool finished;
    int target;  // number of the checkpoint now aimed at
  };
  const Case cases[] = {
      {"a repeat", {1, 1, 1}, 1, 2, false, 2},
      {"a skip", {2, 3}, 1, 0, false, 1},
      {"one lap", {1, 2, 3, 4}, 2, 108, false, 1},
      {"the finish", {1, 2, 3, 4, 1, 2, 3, 4}, 2, 116, true, 4},
      {"scoring on after the finish", {1, 2, 3, 4, 1, 2, 3, 4, 1, 2, 3, 4, 1}, 2, 126, true, 2},
  };
  setUpRace(3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RacerInfo fresh;
    fresh.racerName = info(1).racerName;
    fresh.racer = info(1).racer;
    fresh.assist = info(1).assist;
    fresh.targetCheckpoint = manager->checkpoints[0];
    fresh.position = 3;
    info(1) = fresh;
    for (int wp : c.passages) manager->checkpointEntered(1, wp);
    EXPECT_EQ(info(1).lap, c.lap);
    EXPECT_FLOAT_EQ(info(1).positionScore, c.score);
    EXPECT_EQ(info(1).finishedRace, c.finished);
    EXPECT_EQ(info(1).targetCheckpoint.get(), checkpoints[size_t(c.target - 1)]);
    if (c.finished) {
      EXPECT_EQ(info(1).finalStanding, 3);
      EXPECT_FLOAT_EQ(info(1).finishTime, 0.0f);  // no time is kept for opponents
    }
  }
  // An opponent's finish shows nothing.
  EXPECT_FALSE(window("Race Complete Window").activeSelf());
}

TEST_F(Passage, OnlyTheOpponentsNextCheckpointRestartsItsNoProgressTimer) {
  setUpRace();
  OpponentAssist& helper = *info(1).assist;
  helper.timer = 7.5f;
  manager->checkpointEntered(1, 2);  // not its next one
  manager->checkpointEntered(1, 4);
  EXPECT_FLOAT_EQ(helper.timer, 7.5f);
  manager->checkpointEntered(1, 1);
  EXPECT_FLOAT_EQ(helper.timer, 0.0f);
  helper.timer = 3.0f;
  manager->checkpointEntered(1, 1);  // a repeat
  EXPECT_FLOAT_EQ(helper.timer, 3.0f);
}

TEST_F(Passage, ThePlayersMarkersFollowItsNextCheckpoint) {
  setUpRace();
  for (int cp = 1; cp <= 4; ++cp) checkpoints[size_t(cp - 1)]->transform().find("Marker")->gameObject().setActive(cp == 1);
  manager->checkpointEntered(0, 1);
  EXPECT_FALSE(markerVisible(1));
  EXPECT_TRUE(markerVisible(2));
  pass(0, 2, 3);  // the end of lap 1: only checkpoint 1 shows again
  EXPECT_EQ(std::vector<bool>({markerVisible(1), markerVisible(2), markerVisible(3), markerVisible(4)}),
            std::vector<bool>({true, false, false, false}));
  pass(0, 1, 4);  // the finish shows the finish checkpoint again
  EXPECT_TRUE(markerVisible(4));
  // An opponent's passage leaves the markers alone.
  manager->checkpointEntered(1, 1);
  EXPECT_FALSE(markerVisible(1));
}

TEST_F(Passage, OneLapFinishesAtTheFourthPassageAndTheLapLabelStaysAtOne) {
  setUpRace(1, 1);
  pass(0, 1, 3);
  EXPECT_FALSE(info(0).finishedRace);
  stepFrames(1);
  EXPECT_EQ(manager->managerReference.playerLapText->text, "Lap     1 / 1");
  manager->checkpointEntered(0, 4);
  EXPECT_TRUE(info(0).finishedRace);
  LogCapture quiet;  // the handed-over car has no drive model here
  stepFrames(1);
  EXPECT_EQ(manager->managerReference.playerLapText->text, "Lap     1 / 1");
}

// ---- The player's results -------------------------------------------------------------------

struct RewardCase {
  const char* what;
  int place;
  const char* autoUnlock;  // null: key missing
  int race;
  int32_t currency;        // stored afterwards (started with 1000)
  int32_t raceNumber;      // stored afterwards (started with the race driven)
  bool unlocked;           // "RaceLockSecond" holds "UNLOCKED"
  int nextButton;          // 1 shown, 0 hidden, -1 as authored (hidden)
  const char* reward;
};

struct Rewards : Passage, ::testing::WithParamInterface<RewardCase> {};

TEST_P(Rewards, PlacesOneToThreeArePaidAndMayUnlockTheNextRace) {
  const RewardCase& c = GetParam();
  store().setInt(keys::kRaceNumber, c.race);
  store().setInt(keys::kCurrency, 1000);
  if (c.autoUnlock) store().setString(keys::kAutoUnlockNextRace, c.autoUnlock);
  setUpRace(4);
  manager->loadPlayerData();  // race number, money, rewards 300 / 200 / 100 (authored)
  window("Next Level Button").setActive(false);
  info(0).position = c.place;
  manager->gameTime = 83.25f;
  pass(0, 1, 8);

  ASSERT_TRUE(info(0).finishedRace);
  EXPECT_EQ(store().getInt(keys::kCurrency), c.currency);
  EXPECT_EQ(race->currency, c.currency);
  EXPECT_EQ(store().getInt(keys::kRaceNumber), c.raceNumber);
  EXPECT_EQ(store().getString(keys::raceLock("Second")) == keys::kUnlocked, c.unlocked);
  EXPECT_EQ(window("Next Level Button").activeSelf(), c.nextButton == 1);
  const RaceSceneReference& ui = manager->managerReference;
  EXPECT_EQ(ui.rewardText->text, c.reward);
  EXPECT_EQ(ui.finalStanding->text, "Final Standing: " + std::to_string(c.place));
  EXPECT_EQ(ui.completeTime->text, "Finish Time: 01:23.250");
  EXPECT_FLOAT_EQ(info(0).finishTime, 83.25f);
  EXPECT_FLOAT_EQ(store().getFloat(keys::bestTime(c.race), 0.0f), 83.25f);  // none stored before
  // The results state: windows, the car handed to the computer.
  EXPECT_TRUE(window("Race Complete Window").activeSelf());
  EXPECT_FALSE(window("Race Position Window").activeSelf());
  EXPECT_FALSE(window("Mini Map").activeSelf());
  EXPECT_FALSE(window("Mini Map Border").activeSelf());
  EXPECT_TRUE(info(0).aiControl->enabled());
  EXPECT_TRUE(info(0).progressTracker->enabled());
  EXPECT_FALSE(manager->playerController->enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Passage, Rewards,
    ::testing::Values(
        RewardCase{"first", 1, "TRUE", 0, 1300, 1, true, 1, "Reward: $300"},
        RewardCase{"second", 2, "TRUE", 0, 1200, 1, true, 1, "Reward: $200"},
        RewardCase{"third", 3, "TRUE", 0, 1100, 1, true, 1, "Reward: $100"},
        RewardCase{"fourth", 4, "TRUE", 0, 1000, 0, false, -1, "authored reward"},
        RewardCase{"first in the last race", 1, "TRUE", 1, 1300, 1, false, 0, "Reward: $300"},
        RewardCase{"unlock switched off", 1, "FALSE", 0, 1300, 0, false, 0, "Reward: $300"},
        RewardCase{"unlock key missing", 1, nullptr, 0, 1300, 0, false, 0, "Reward: $300"}),
    NameByText{});

TEST_F(Passage, APlayerTiedForFirstGetsTheSecondPrize) {
  store().setInt(keys::kCurrency, 0);
  setUpRace(2, 1);
  manager->loadPlayerData();
  manager->calculateRacerPositions();  // both on the same spot with the same score
  ASSERT_EQ(info(0).position, 2);
  pass(0, 1, 4);
  EXPECT_EQ(store().getInt(keys::kCurrency), 200);
}

TEST_F(Passage, ASingleRacerIsPaidTheFirstReward) {
  store().setInt(keys::kCurrency, 0);
  setUpRace(1, 1);
  manager->loadPlayerData();
  stepFrames(2);  // standings passes
  pass(0, 1, 4);
  EXPECT_EQ(store().getInt(keys::kCurrency), 300);
}

// ---- One transaction --------------------------------------------------------------------------

/// Runs a hook when its object is switched on.
class OnEnableHook : public Behaviour {
 public:
  std::function<void()> hook;
  void onEnable() override {
    if (hook) hook();
  }
};

/// The data folder comes first so that it is there before the engine opens its store, and
/// is removed only after the engine has closed it.
struct FinishBatchFolder {
  racer::testing::TempDir data{"racer-race-finish-batch"};
};

struct FinishBatch : FinishBatchFolder, Passage {
  FinishBatch() : Passage(fileStore(data.path())) {
    TypeRegistry::instance().add<OnEnableHook>("TestOnEnableHook");
  }
  const std::filesystem::path& dir() const { return data.path(); }
  static Engine::Config fileStore(const std::filesystem::path& folder) {
    Engine::Config c = raceTestConfig();
    c.inMemoryStore = false;
    c.dataDir = folder;
    return c;
  }
};

// The finish is in the file before the results show it: a second connection looking at the
// file when the next-race button switches on sees the best time, the money, the next race and
// its unlock. (That they arrive in one transaction is RaceCareer's, tested without a scene.)
TEST_F(FinishBatch, TheFinishIsInTheFileWhenTheResultsShowIt) {
  store().setInt(keys::kCurrency, 1000);
  store().setString(keys::kAutoUnlockNextRace, keys::kTrue);
  setUpRace(2, 1);
  manager->loadPlayerData();
  ASSERT_FALSE(store().inMemory());
  auto outside = ProgressStore::open(dir() / ProgressStore::kFileName);
  ASSERT_FALSE(outside->inMemory());
  GameObject& button = window("Next Level Button");
  button.setActive(false);
  int32_t currencySeen = -1;
  int32_t raceSeen = -1;
  std::string lockSeen;
  float bestSeen = -1.0f;
  button.addComponent<OnEnableHook>().hook = [&] {
    currencySeen = outside->getInt(keys::kCurrency, -1);
    raceSeen = outside->getInt(keys::kRaceNumber, -1);
    lockSeen = outside->getString(keys::raceLock("Second"));
    bestSeen = outside->getFloat(keys::bestTime(0), -1.0f);
  };
  manager->gameTime = 50.0f;
  pass(0, 1, 4);
  ASSERT_TRUE(button.activeSelf());
  EXPECT_EQ(currencySeen, 1300);
  EXPECT_EQ(raceSeen, 1);
  EXPECT_EQ(lockSeen, keys::kUnlocked);
  EXPECT_FLOAT_EQ(bestSeen, 50.0f);
}

TEST_F(Passage, AFaultHalfWayThroughTheFinishWritesNothing) {
  store().setInt(keys::kCurrency, 1000);
  store().setString(keys::kAutoUnlockNextRace, keys::kTrue);
  setUpRace(2, 1);
  manager->loadPlayerData();
  manager->managerReference.rewardText = nullptr;  // the results cannot show the prize
  manager->gameTime = 50.0f;
  {
    LogCapture quiet;
    scene.safeCall(*manager, "test", [&] { pass(0, 1, 4); });
  }
  EXPECT_EQ(store().getInt(keys::kCurrency), 1000);
  EXPECT_FALSE(store().hasKey(keys::bestTime(0)));
  EXPECT_FALSE(store().hasKey(keys::kRaceNumber));
  EXPECT_FALSE(store().hasKey(keys::raceLock("Second")));
}

}  // namespace
}  // namespace racer::test

namespace racer::test {
namespace {

TEST_F(Passage, OneGateShowsThePlayersNextCheckpointFromTheStart) {
  setUpRace(2);
  // Every checkpoint wears a gate as wide as its trigger.
  for (GameObject* cp : checkpoints) {
    cp->addComponent<BoxCollider>().size = {24, 6, 2};
    cp->transform().find(RaceManager::kMarkerName)->gameObject().addComponent<CheckpointArch>();
  }
  engine.step();
  auto gate = [&](int checkpoint) {
    return checkpoints.at(size_t(checkpoint - 1))->transform().find(RaceManager::kMarkerName)
        ->gameObject().getComponent<MeshRenderer>();
  };
  ASSERT_NE(gate(1), nullptr);
  const Mesh* mesh = gate(1)->getComponent<MeshFilter>()->currentMesh();
  ASSERT_NE(mesh, nullptr);
  EXPECT_NEAR(mesh->boundsMax().x - mesh->boundsMin().x, 24.0f + 0.7f, 0.01f);  // post to post
  EXPECT_NEAR(mesh->boundsMin().y, -2.5f, 0.01f);                           // on the road
  // Lap one: every marker is up as authored, but only the target's gate is drawn.
  struct Step {
    std::vector<int> passed;
    int shown;
  } steps[] = {{{}, 1}, {{1}, 2}, {{2, 3}, 4}, {{4}, 1}};
  for (const Step& s : steps) {
    for (int cp : s.passed) manager->checkpointEntered(0, cp);
    engine.step();
    for (int k = 1; k <= 4; ++k)
      EXPECT_EQ(gate(k)->isActiveAndEnabled(), k == s.shown) << "target " << s.shown << ", gate " << k;
  }
  // An opponent's progress moves no gate.
  manager->checkpointEntered(1, 1);
  engine.step();
  EXPECT_TRUE(gate(1)->isActiveAndEnabled());
}

}  // namespace
}  // namespace racer::test
