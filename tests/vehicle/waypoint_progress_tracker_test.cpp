// The progress tracker on a 100 m square route with straight segments: target
// placement, half-distance catch-up, monotonic progress, point-to-point
// stepping and the target object it creates.
#include <gtest/gtest.h>

#include <vector>

#include "game/game_registry.h"
#include "platform/core/log.h"
#include "platform/startup/standard_engine.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {
namespace {

using Style = WaypointProgressTracker::ProgressStyle;

void expectNear(const Vec3& actual, const Vec3& expected, float tol = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

struct ProgressTracker : ::testing::Test {
  ProgressTracker() {
    registerGameTypes();
    GameObject& o = scene.createObject("Race Scene Manager");
    o.setActive(false);
    circuit = &o.addComponent<WaypointCircuit>();
    circuit->smoothRoute = false;
    const Vec3 corners[] = {{0, 0, 0}, {100, 0, 0}, {100, 0, 100}, {0, 0, 100}};
    for (size_t k = 0; k < 4; ++k) {
      GameObject& w = scene.createObject("Waypoint " + std::to_string(k));
      w.transform().setPosition(corners[k]);
      w.transform().setEulerAngles({0, 90.0f * float(k), 0});
      circuit->waypointList.items.push_back(w.ref());
    }
    o.setActive(true);
  }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");
  WaypointCircuit* circuit = nullptr;

  WaypointProgressTracker& addCar(const Vec3& position, Style style = Style::SmoothAlongRoute,
                                  const char* name = "Opponent 1") {
    GameObject& car = scene.createObject(name);
    car.transform().setPosition(position);
    auto& t = car.addComponent<WaypointProgressTracker>();
    t.circuit = circuit;
    t.progressStyle = style;
    return t;
  }
  Vec3 waypoint(size_t k) const { return circuit->waypoints()[k]->transform().position(); }
};

TEST_F(ProgressTracker, CarAtTheStartHasItsTargetFiveMetresAheadFacingTheRoute) {
  WaypointProgressTracker& t = addCar({0, 0, 0});
  engine.step();
  engine.step();
  ASSERT_TRUE(t.target.isSet());
  expectNear(t.target->transform().position(), {5, 0, 0});
  expectNear(t.target->transform().forward(), {1, 0, 0});
  EXPECT_FLOAT_EQ(t.progressDistance, 0.0f);
  EXPECT_FLOAT_EQ(t.speed, 0.0f);
  expectNear(t.progressPoint().position, {0, 0, 0});
  expectNear(t.progressPoint().direction, {1, 0, 0});
}

TEST_F(ProgressTracker, SpeedDecaysAndTheLookAheadShrinksWithIt) {
  WaypointProgressTracker& t = addCar({0, 0, 0});
  engine.step();
  t.speed = 50;  // as if the car had just braked to a stop
  float previous = t.speed;
  for (int f = 0; f < 20; ++f) {
    engine.step();
    EXPECT_LT(t.speed, previous);
    previous = t.speed;
    // The target sits offset + factor x speed ahead: 5 m + 0.1 s x speed.
    expectNear(t.target->transform().position(), {5 + 0.1f * t.speed, 0, 0});
  }
  EXPECT_NEAR(t.speed, 50 * std::pow(0.98f, 20.0f), 1e-3f);
}

TEST_F(ProgressTracker, ProgressCatchesUpByHalfTheGapEachFrame) {
  WaypointProgressTracker& t = addCar({20, 0, 0});
  const float expected[] = {10, 15, 17.5f, 18.75f};
  for (float e : expected) {
    engine.step();
    EXPECT_FLOAT_EQ(t.progressDistance, e);
  }
}

TEST_F(ProgressTracker, ProgressNeverGoesBackwards) {
  WaypointProgressTracker& t = addCar({60, 0, 0});
  for (int f = 0; f < 10; ++f) engine.step();
  float previous = t.progressDistance;
  EXPECT_GT(previous, 55.0f);
  for (int f = 0; f < 30; ++f) {  // reverse 2 m a frame, past the start and beyond
    Vec3 p = t.transform().position();
    t.transform().setPosition(p - Vec3{2, 0, 0});
    engine.step();
    EXPECT_GE(t.progressDistance, previous) << "frame " << f;
    previous = t.progressDistance;
  }
}

TEST_F(ProgressTracker, ProgressKeepsGrowingPastTheEndOfALap) {
  WaypointProgressTracker& t = addCar({0, 0, 0});
  engine.step();
  t.progressDistance = 395;  // 5 m before the end of the 400 m loop
  t.transform().setPosition({0, 0, -10});
  engine.step();
  // 15 m past the route point at 395 m, (0, 0, 5) on the closing leg along -Z: half of it.
  EXPECT_FLOAT_EQ(t.progressDistance, 402.5f);
  expectNear(t.progressPoint().position, {0, 0, 5});
}

TEST_F(ProgressTracker, RestartMovesProgressEitherWayWithinHalfALoop) {
  WaypointProgressTracker& t = addCar({0, 0, 0});
  engine.step();
  t.speed = 30;
  t.progressDistance = 390;  // 10 m before the end of the first lap
  struct Case {
    const char* what;
    float at;        // route distance restarted at (any lap)
    float progress;  // progress after it (not wrapped)
    Vec3 car;        // the car put down there
  };
  const Case cases[] = {
      {"forwards over the end of the lap", 10, 410, {10, 0, 0}},
      {"back over it", 300, 300, {100, 0, 100}},
      {"forwards, to a distance counted in a later lap", 1210, 410, {10, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    t.transform().setPosition(c.car);
    t.restartAt(c.at, c.car);
    EXPECT_NEAR(t.progressDistance, c.progress, 1e-3f);
    EXPECT_FLOAT_EQ(t.speed, 0.0f);
    expectNear(t.lastPosition, c.car);
    // The target at once 5 m (the fixed look-ahead, at rest) further along the route.
    expectNear(t.target->transform().position(), circuit->routePosition(c.at + 5));
  }
}

TEST_F(ProgressTracker, PointToPointMovesTheTargetOnWithinTheThreshold) {
  struct Case {
    int from;
    Vec3 carOffset;  // from the current target waypoint
    int expected;
  } cases[] = {
      {0, {3, 0, 0}, 1},  // 3 m < 4 m: next waypoint
      {0, {0, 0, 5}, 0},  // 5 m: stays
      {2, {0, 0, -3.9f}, 3},
      {3, {0, 0, 3}, 0},  // wraps from the last waypoint to waypoint 0
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "from waypoint " << k.from);
    WaypointProgressTracker& t = addCar(waypoint(size_t(k.from)) + k.carOffset, Style::PointToPoint);
    engine.step();  // start-up puts the target on waypoint 0, then one tracking step
    t.progressNum = k.from;
    t.target->transform().setPosition(waypoint(size_t(k.from)));
    engine.step();
    EXPECT_EQ(t.progressNum, k.expected);
    expectNear(t.target->transform().position(), waypoint(size_t(k.expected)));
    expectNear(t.target->transform().forward(),
               circuit->waypoints()[size_t(k.expected)]->transform().forward());
    scene.destroyImmediate(t.gameObject());
  }
}

TEST_F(ProgressTracker, PointToPointAdvancesProgressByTheWholeGap) {
  WaypointProgressTracker& t = addCar({20, 0, 0}, Style::PointToPoint);
  engine.step();
  EXPECT_FLOAT_EQ(t.progressDistance, 20.0f);
  EXPECT_FLOAT_EQ(t.speed, 0.0f);  // only the smooth style measures speed
}

TEST_F(ProgressTracker, StartUpCreatesANamedTargetOnlyWhenNoneIsAuthored) {
  const size_t before = scene.objectCount();
  WaypointProgressTracker& own = addCar({0, 0, 0}, Style::SmoothAlongRoute, "Opponent 3");
  engine.step();
  EXPECT_EQ(scene.objectCount(), before + 2);  // the car and its new target
  GameObject* created = scene.find("Opponent 3 Waypoint Target");
  ASSERT_NE(created, nullptr);
  EXPECT_EQ(own.target.get(), created);

  GameObject& authored = scene.createObject("Authored Target");
  GameObject& car = scene.createObject("Opponent 4");
  auto& t = car.addComponent<WaypointProgressTracker>();
  t.circuit = circuit;
  t.target = authored.ref();
  const size_t count = scene.objectCount();
  engine.step();
  EXPECT_EQ(scene.objectCount(), count);
  EXPECT_EQ(t.target.get(), &authored);
  EXPECT_EQ(scene.find("Opponent 4 Waypoint Target"), nullptr);
}

TEST_F(ProgressTracker, DisabledTrackerStartsAtItsFirstEnabledFrameFromTheRouteStart) {
  WaypointProgressTracker& t = addCar({30, 0, 0}, Style::SmoothAlongRoute, "Player");
  t.setEnabled(false);
  engine.step();
  EXPECT_FALSE(t.target.isSet());
  EXPECT_EQ(t.progressDistance, 0.0f);
  t.setEnabled(true);
  engine.step();
  EXPECT_NE(scene.find("Player Waypoint Target"), nullptr);
  EXPECT_FLOAT_EQ(t.progressDistance, 15.0f);
}

TEST_F(ProgressTracker, MissingCircuitFailsEachFrameWithoutStoppingTheLoop) {
  LogCapture log;
  WaypointProgressTracker& t = addCar({0, 0, 0});
  t.circuit = nullptr;
  engine.step();
  engine.step();
  EXPECT_TRUE(log.contains("reference"));
  EXPECT_TRUE(t.target.isSet());  // start-up got as far as creating it
}

}  // namespace
}  // namespace racer
