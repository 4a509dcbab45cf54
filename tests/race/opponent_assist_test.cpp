// The opponent assist: feelers, caution, avoidance turns, stuck turns and put-backs. Steps are
// called directly with a fixed frame time; the rays hit real colliders.
#include <gtest/gtest.h>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "race_world.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_controller.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer::test {
namespace {

constexpr float kDt = 0.1f;
constexpr float kRate = 20.0f;  // rotationSpeed, deg/s

struct Assist : RaceWorld {
  GameObject* carObject = nullptr;
  OpponentAssist* helper = nullptr;
  CarController* controller = nullptr;
  CarAiControl* driver = nullptr;
  GameObject* target = nullptr;

  void SetUp() override {
    makeManager(2, 4);
    activateManager();
    placeRacers();
    // Opponent 1: a body whose own box encloses the feelers' origin, so a ray that does not
    // ignore the car's own body would always hit it.
    carObject = &car(1);
    carObject->addComponent<RigidBody>().isKinematic = true;
    GameObject& body = makeObject("Body", carObject);
    body.addComponent<BoxCollider>().size = Vec3{1.8f, 3.0f, 4.2f};
    controller = &carObject->addComponent<CarController>();
    driver = &carObject->addComponent<CarAiControl>();
    driver->setEnabled(false);
    WaypointProgressTracker& tracker = carObject->addComponent<WaypointProgressTracker>();
    tracker.setEnabled(false);
    target = &makeObject("Marco Waypoint Target");
    target->transform().setPositionAndRotation(Vec3{3, 0, 20}, Quat::euler(0, 40, 0));
    tracker.target = target;
    helper = info(1).assist.get();
    helper->forwardHitLength = 10;
    helper->sideHitLength = 5;
    helper->leftAngleDegree = -30;
    helper->rightAngleDegree = 30;
    helper->avoidTagName = "Car";
    helper->rotationSpeed = kRate;
    helper->resetAfter = 60;
    helper->stuckReset = 3;
    helper->onStart();   // looks up its companions and the race manager
    info(1).checkpointsPassed = 1;  // past the lap's first checkpoint
    controller->speed = 30;
  }

  /// A static box centred at `at` (the car stands at the origin looking along +Z).
  GameObject& box(const std::string& tag, const Vec3& at, const Vec3& size) {
    GameObject& b = makeObject(tag + " box");
    b.setTag(tag);
    b.transform().setPosition(at);
    b.addComponent<BoxCollider>().size = size;
    return b;
  }
  GameObject& ahead(const std::string& tag) { return box(tag, {0, 1, 5}, {1, 4, 1}); }
  GameObject& leftWall() { return box("Wall", {-4, 1, 0}, {1, 4, 2}); }
  GameObject& rightWall() { return box("Wall", {4, 1, 0}, {1, 4, 2}); }

  float yaw() const {
    const Vec3 f = carObject->transform().forward();
    return std::atan2(f.x, f.z) * 57.29578f;
  }
};

TEST_F(Assist, CautionFollowsWhatLiesAhead) {
  struct Case {
    const char* what;
    std::function<void(Assist&)> scene;
    bool firstCheckpointPassed;
    float caution;
    float turn;  // degrees, + = right
  };
  const Case cases[] = {
      {"nothing", [](Assist&) {}, true, 0.5f, 0.0f},
      {"a wall", [](Assist& a) { a.ahead("Wall"); }, true, 0.35f, 0.0f},
      {"a car, left free", [](Assist& a) { a.ahead("Car"); }, true, 1.0f, -kRate * kDt},
      {"a car, left blocked",
       [](Assist& a) {
         a.ahead("Car");
         a.leftWall();
       },
       true, 1.0f, kRate * kDt},
      {"a car, both blocked",
       [](Assist& a) {
         a.ahead("Car");
         a.leftWall();
         a.rightWall();
       },
       true, 0.3f, 0.0f},
      {"a car before the lap's first checkpoint", [](Assist& a) { a.ahead("Car"); }, false, 0.3f,
       0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<GameObject*> before = scene.roots();
    c.scene(*this);
    info(1).checkpointsPassed = c.firstCheckpointPassed ? 1 : 0;
    carObject->transform().setRotation(Quat::identity());
    helper->step(kDt);
    EXPECT_FLOAT_EQ(driver->cautiousSpeedFactor, c.caution);
    EXPECT_NEAR(yaw(), c.turn, 1e-3);
    EXPECT_FLOAT_EQ(helper->stuckTimer, 0.0f);  // moving: never stuck
    // Clear the course for the next case, and the flags with a step in the open.
    for (GameObject* root : scene.roots())
      if (std::find(before.begin(), before.end(), root) == before.end())
        scene.destroyImmediate(*root);
    helper->step(kDt);
  }
}

TEST_F(Assist, AStuckCarWithBothSidesFreeIsNotTurnedAndIsPutBack) {
  ahead("Wall");
  controller->speed = 0.5f;
  helper->stuckReset = 2.95f;
  for (int i = 0; i < 30; ++i) {
    helper->step(kDt);
    ASSERT_NEAR(yaw(), 0.0f, 1e-3) << i;  // the two nudges cancel
  }
  EXPECT_NEAR(helper->stuckTimer, 3.0f, 1e-4);
  EXPECT_FLOAT_EQ(driver->cautiousSpeedFactor, 0.35f);
  helper->step(kDt);  // stuck for stuckReset seconds: back at the tracker's target
  EXPECT_EQ(carObject->transform().position(), target->transform().position());
  EXPECT_LT(Quat::angle(carObject->transform().rotation(), target->transform().rotation()), 0.01f);
}

TEST_F(Assist, AStuckCarWithTheLeftBlockedTurnsRightAtTenTimesTheRate) {
  ahead("Wall");
  leftWall();
  controller->speed = 0.0f;
  helper->step(kDt);
  EXPECT_NEAR(yaw(), 10.0f * kRate * kDt, 1e-3);
  EXPECT_TRUE(helper->leftOtherSide);
  EXPECT_FLOAT_EQ(helper->stuckTimer, kDt);
  // Turns go on frame after frame until the forward ray is clear of the wall.
  for (int i = 0; i < 5 && helper->forwardOtherHit; ++i) helper->step(kDt);
  EXPECT_GT(yaw(), 10.0f * kRate * kDt);
}

TEST_F(Assist, StuckTurnsWaitForTheRaceClock) {
  ahead("Wall");
  leftWall();
  controller->speed = 0.0f;
  manager->countUp = false;
  helper->step(kDt);
  EXPECT_NEAR(yaw(), 0.0f, 1e-3);
  EXPECT_FLOAT_EQ(helper->stuckTimer, 0.0f);
}

TEST_F(Assist, NoCheckpointProgressForResetAfterSecondsPutsTheCarBack) {
  helper->timer = 59.95f;
  helper->step(kDt);
  EXPECT_FLOAT_EQ(helper->timer, 0.0f);
  EXPECT_EQ(carObject->transform().position(), target->transform().position());
  // An accepted passage restarts the timer; its progress, lap and scores stay.
  helper->timer = 30.0f;
  manager->checkpointEntered(1, 2);
  EXPECT_FLOAT_EQ(helper->timer, 0.0f);
  EXPECT_EQ(info(1).checkpointsPassed, 2);
}

// The course runs out along +Z through the four checkpoints (z = 100, 200, 300, 400), across
// and back: a 1000 m loop on which route distance d < 450 lies at z = d. A car is put back at
// its tracker's target unless that is not at least kCheckpointMargin short of its next
// checkpoint: then it goes that far short of it, on the route and facing along it, and its
// tracker starts again from there. Put down past the checkpoint, it could never pass it.
TEST_F(Assist, APutBackNeverLeavesTheNextCheckpointBehindTheCar) {
  GameObject& routeObject = makeObject("Route");
  routeObject.setActive(false);
  WaypointCircuit& route = routeObject.addComponent<WaypointCircuit>();
  route.smoothRoute = false;
  for (const Vec3& p : {Vec3{0, 0, 0}, Vec3{0, 0, 450}, Vec3{50, 0, 450}, Vec3{50, 0, 0}}) {
    GameObject& point = makeObject("Route Point", &routeObject);
    point.transform().setPosition(p);
    route.waypointList.items.push_back(point.ref());
  }
  routeObject.setActive(true);
  WaypointProgressTracker& tracker = *carObject->getComponent<WaypointProgressTracker>();
  tracker.circuit = &route;

  const float margin = OpponentAssist::kCheckpointMargin;
  struct Case {
    const char* what;
    int passed;      // checkpoints passed this lap
    float targetZ;   // where the tracker's target stands
    float expectedZ;  // where the car is put down
  };
  const Case cases[] = {
      {"well short of the next", 1, 150, 150},
      {"just short of the next", 1, 200 - margin - 1, 200 - margin - 1},
      {"within the margin", 1, 195, 200 - margin},
      {"just past the next", 1, 205, 200 - margin},
      {"past two more", 1, 420, 200 - margin},
      {"a new lap, the last checkpoint behind", 0, 420, 420},
      {"a new lap, past the first", 0, 130, 100 - margin},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    info(1).checkpointsPassed = c.passed;
    target->transform().setPositionAndRotation({0, 0, c.targetZ}, Quat::euler(0, 40, 0));
    carObject->transform().setPositionAndRotation({5, 0, 120}, Quat::euler(0, 90, 0));
    const int before = helper->putBacks();
    ASSERT_TRUE(helper->putBackNow());
    EXPECT_EQ(helper->putBacks(), before + 1);
    const Vec3 at = carObject->transform().position();
    EXPECT_NEAR(at.x, 0.0f, 0.01f);
    EXPECT_NEAR(at.z, c.expectedZ, 0.06f);
    if (c.expectedZ != c.targetZ) {  // moved back: facing along the course
      EXPECT_NEAR(carObject->transform().forward().z, 1.0f, 1e-3f);
    }
    // The tracker goes on from where the car stands: its target just ahead of it.
    EXPECT_NEAR(tracker.progressDistance, c.expectedZ, 0.06f);
    EXPECT_GT(target->transform().position().z, at.z);
  }
}

TEST_F(Assist, ACheckpointInTheWayKeepsTheRaysFlags) {
  ahead("Wall");
  helper->step(kDt);
  ASSERT_TRUE(helper->forwardOtherHit);
  scene.destroyImmediate(*scene.find("Wall box"));
  GameObject& gate = box("Waypoint", {0, 1, 3}, {6, 4, 1});
  gate.getComponent<BoxCollider>()->isTrigger = true;
  helper->step(kDt);
  EXPECT_TRUE(helper->forwardOtherHit);  // as in the frame before
  EXPECT_FLOAT_EQ(driver->cautiousSpeedFactor, 0.35f);
  scene.destroyImmediate(gate);
  helper->step(kDt);
  EXPECT_FALSE(helper->forwardOtherHit);  // nothing at all: cleared
  EXPECT_FLOAT_EQ(driver->cautiousSpeedFactor, 0.5f);
}

}  // namespace
}  // namespace racer::test
