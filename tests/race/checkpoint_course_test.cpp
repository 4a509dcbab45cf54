// The checkpoint course: which racer a car in a checkpoint belongs to, and the edit-time
// checkpoint tool.
#include <gtest/gtest.h>

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/startup/standard_engine.h"
#include "race_world.h"

namespace racer::test {
namespace {

// Three racers in a running race. `info(0)` is the player and the opponents follow, so opponent n
// is at `info(n + 1)`; "Lena" is the last of them.
struct CheckpointMatch : RaceWorld {
  void SetUp() override {
    makeManager(3, 4);
    activateManager();
    placeRacers();
  }
  /// A car root named `name` with its collider on a child, as the car templates have it.
  Collider& carCollider(const std::string& name) {
    // The collider goes on a child with another name, so a match can only come from the root's
    // name.
    GameObject& root = makeObject(name);
    root.transform().setPosition(Vec3{50, 0, 0});
    GameObject& body = makeObject("Body", &root);
    return body.addComponent<BoxCollider>();
  }
  // Checkpoints are numbered from 1 and the list from 0, so number 1 is entry 0.
  CheckpointGate& checkpoint(int n) {
    return *checkpoints.at(size_t(n - 1))->getComponent<CheckpointGate>();
  }
};

TEST_F(CheckpointMatch, ACarIsKnownByTheNameOfItsRootObject) {
  ASSERT_EQ(checkpoint(1).sceneManager.get(), manager);
  // The callback is called directly, without a physics step, and the count is read straight
  // afterwards.
  checkpoint(1).onTriggerEnter(carCollider("Lena"));
  EXPECT_EQ(info(2).checkpointsPassed, 1);
  EXPECT_EQ(info(0).checkpointsPassed, 0);
  EXPECT_EQ(info(1).checkpointsPassed, 0);
  // A second collider of the same car reports again; the repeat is ignored.
  checkpoint(1).onTriggerEnter(carCollider("Lena"));
  EXPECT_EQ(info(2).checkpointsPassed, 1);
}

TEST_F(CheckpointMatch, PropCarsAndParentlessCollidersCauseNothing) {
  checkpoint(1).onTriggerEnter(carCollider("Prop Car"));
  checkpoint(1).onTriggerEnter(carCollider("player"));  // names compare case-sensitively
  // The name matches the player exactly, so the missing parent is the only reason left for
  // ignoring it.
  GameObject& loose = makeObject("Player");
  checkpoint(1).onTriggerEnter(loose.addComponent<BoxCollider>());  // no parent: ignored
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(info(i).checkpointsPassed, 0) << i;
}

TEST_F(CheckpointMatch, EveryRacerOfTheSameNameIsReported) {
  // The first opponent now shares the player's name. A single entry must count for both, so the
  // search may not stop at the first match.
  opponents->opponentNames[0] = "Player";
  checkpoint(1).onTriggerEnter(carCollider("Player"));
  EXPECT_EQ(info(0).checkpointsPassed, 1);
  EXPECT_EQ(info(1).checkpointsPassed, 1);
  EXPECT_EQ(info(2).checkpointsPassed, 0);
}

// ---- The checkpoint tool --------------------------------------------------------------------------

struct CheckpointTool : ::testing::Test {
  // These tests work on a scene that is not playing, built directly and not by the engine. It
  // borrows the engine's assets, so the engine must be declared first and outlive it.
  CheckpointTool() { registerGameTypes(); }
  StandardEngine engine{raceTestConfig()};
  Scene edit{"0TestRace", /*playing=*/false, &engine.assets()};
  GameObject& managerObject = edit.createObject("Race Scene Manager");
  RaceManager& manager = managerObject.addComponent<RaceManager>();

  // The name and the number are given separately because the tool finds checkpoints by name but
  // cleans them up by number; the tests let the two disagree.
  GameObject& addCheckpoint(const std::string& name, int number) {
    GameObject& cp = edit.createObject(name, &managerObject);
    cp.addComponent<CheckpointGate>().waypointNumber = number;
    return cp;
  }
  // Lists the children in their order under the manager, so comparing against it checks the order
  // as well as which ones remain.
  std::vector<std::string> childNames() const {
    std::vector<std::string> out;
    for (size_t i = 0; i < managerObject.transform().childCount(); ++i)
      out.push_back(managerObject.transform().child(i)->gameObject().name());
    return out;
  }
};

TEST_F(CheckpointTool, FewerCheckpointsKeepTheFirstByNameAndDestroyTheRest) {
  std::vector<GameObject*> made;
  for (int n = 1; n <= 5; ++n) made.push_back(&addCheckpoint("Waypoint " + std::to_string(n), n));
  GameObject& scenery = edit.createObject("Scenery", &managerObject);  // no checkpoint: stays
  manager.configureMode = RaceManager::Switch::On;
  // Numbers 4 and 5 lie above the total and must go. The scenery has no gate component, so it is
  // kept although it is a surplus child.
  manager.totalCheckpoints = 3;
  LogCapture log;
  manager.layOutCheckpoints();
  ASSERT_EQ(manager.checkpoints.size(), 3u);
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(manager.checkpoints[i].get(), made[i]) << i;
  // The list of gates is as long as the list of checkpoints but has an entry filled only where the
  // tool made the checkpoint itself; found ones leave it empty.
  ASSERT_EQ(manager.checkpointGates.size(), 3u);
  for (const auto& script : manager.checkpointGates) EXPECT_FALSE(script);  // found, not made
  EXPECT_EQ(childNames(), (std::vector<std::string>{"Waypoint 1", "Waypoint 2", "Waypoint 3", "Scenery"}));
  EXPECT_TRUE(log.lines().empty());
  (void)scenery;
}

TEST_F(CheckpointTool, MissingCheckpointsAreCreatedNumberedAndLogged) {
  manager.configureMode = RaceManager::Switch::On;
  manager.totalCheckpoints = 5;
  LogCapture log;
  manager.layOutCheckpoints();
  ASSERT_EQ(manager.checkpoints.size(), 5u);
  EXPECT_EQ(childNames(), (std::vector<std::string>{"Waypoint 1", "Waypoint 2", "Waypoint 3",
                                                    "Waypoint 4", "Waypoint 5"}));
  // Each new checkpoint needs its name, tag, number and trigger flag, and its gate is listed
  // because it was made here.
  for (int n = 1; n <= 5; ++n) {
    const std::string name = "Waypoint " + std::to_string(n);
    GameObject& cp = *manager.checkpoints[size_t(n - 1)];
    EXPECT_EQ(cp.name(), name);
    EXPECT_EQ(cp.tag(), "Waypoint");
    EXPECT_EQ(manager.checkpointGates[size_t(n - 1)]->waypointNumber, n);
    EXPECT_TRUE(cp.getComponent<BoxCollider>()->isTrigger);
    EXPECT_EQ(log.count("Waypoint Controller created a new Waypoint: " + name), 1) << name;
  }
  // Together with the one message for each name, a total of five shows that nothing else was
  // logged.
  EXPECT_EQ(log.lines().size(), 5u);
}

TEST_F(CheckpointTool, ListedEntriesAreTrustedAndTheLastOfSeveralNamesIsTaken) {
  GameObject& elsewhere = edit.createObject("My Start Line");  // not even a child
  GameObject& first = addCheckpoint("Waypoint 2", 7);
  GameObject& second = addCheckpoint("Waypoint 2", 2);
  // Fills only the first place. That entry is kept without checking its name, parent or
  // components, and the tool searches for the second place only.
  manager.checkpoints = {elsewhere};
  manager.configureMode = RaceManager::Switch::On;
  manager.totalCheckpoints = 2;
  manager.layOutCheckpoints();
  EXPECT_EQ(manager.checkpoints[0].get(), &elsewhere);
  EXPECT_EQ(manager.checkpoints[1].get(), &second);
  EXPECT_EQ(second.getComponent<CheckpointGate>()->waypointNumber, 2);
  // No more children than entries: the clean-up leaves even the one numbered 7 alone.
  EXPECT_EQ(childNames(), (std::vector<std::string>{"Waypoint 2", "Waypoint 2"}));
  // With one child more it goes: numbers come with the objects, not with the names.
  edit.createObject("Scenery", &managerObject);
  // Three children now stand against two entries, so the clean-up goes ahead. Number 7 is above
  // the total of 2 and is destroyed, while number 2 stays.
  manager.cleanUpCheckpoints();
  EXPECT_EQ(childNames(), (std::vector<std::string>{"Waypoint 2", "Scenery"}));
  // Both checkpoints have the same name, so only comparing the component shows which of them
  // survived.
  EXPECT_EQ(managerObject.transform().child(0)->gameObject().getComponent<CheckpointGate>(),
            second.getComponent<CheckpointGate>());
  (void)first;
}

TEST_F(CheckpointTool, DoesNothingWithConfigureModeOff) {
  // Number 9 is above the total of 3 and no checkpoint is listed, so both calls would have work to
  // do if they did not look at the mode first.
  addCheckpoint("Waypoint 9", 9);
  manager.totalCheckpoints = 3;
  manager.layOutCheckpoints();
  manager.cleanUpCheckpoints();
  EXPECT_TRUE(manager.checkpoints.empty());
  EXPECT_EQ(childNames(), (std::vector<std::string>{"Waypoint 9"}));
}

}  // namespace
}  // namespace racer::test
