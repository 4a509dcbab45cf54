// The test oval and the run-time wiring of spawned cars, ending with the proof
// that matters: a computer-driven "Opponent Car" laps the oval five times
// without touching the walls or getting stuck. Lap times are printed, not checked.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "game/game_registry.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_controller.h"
#include "support/test_track.h"
#include "vehicle/vehicle_wiring.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {
namespace {

// Checks the oval's geometry, the scene built from it and the links between a spawned car and the
// circuit, then puts them together in a timed drive. buildTestOval() supplies the layout and
// circuit, spawn() places a template, and wireSpawnedCar() joins the car's tracker and driver
// through a shared target object. Wiring leaves the driver disabled, so a test that wants the car
// to move has to enable it afterwards.
struct TestOvalWorld : ::testing::Test {
  TestOvalWorld() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test Oval");

  GameObject& spawn(const char* name, const Vec3& at, const Quat& rotation) {
    auto* tmpl = engine.assets().get<ObjectTemplate>(name);
    EXPECT_NE(tmpl, nullptr);
    return scene.instantiate(*tmpl, at, rotation);
  }
};

TEST_F(TestOvalWorld, GeometryRoundTripsAlongTheCentreline) {
  TestOval oval;
  // Two 120 m straights and two half-circles of 40 m radius: 240 + 2 x 40 x pi = 240 + 251.33,
  // about 491.33 m.
  EXPECT_NEAR(oval.length(), 240.0f + 80.0f * 3.14159265f, 1e-2f);
  for (float d = 0.0f; d < oval.length(); d += 7.3f) {
    SCOPED_TRACE(d);
    const Vec3 p = oval.centreline(d);
    EXPECT_NEAR(oval.routeDistance(p), d, 1e-2f);
    EXPECT_NEAR(oval.lateralOffset(p), 0.0f, 1e-3f);
    // 6 m to the outside is still on the track, 8 m is past the wall.
    const Vec3 ahead = oval.centreline(d + 0.5f);
    // On the first straight the heading is +Z, and its cross product with up is -X. That straight
    // lies at x = -40, so -X points away from the middle of the oval.
    const Vec3 outward = Vec3::cross((ahead - p).normalized(), Vec3::up());  // clockwise: left
    EXPECT_NEAR(oval.lateralOffset(p + outward * 6.0f), 6.0f, 0.05f);
    EXPECT_TRUE(oval.onTrack(p + outward * 6.0f));
    EXPECT_FALSE(oval.onTrack(p + outward * 8.0f));
  }
  EXPECT_NEAR(oval.routeDistance({-40.0f, 0.0f, -60.0f}), 0.0f, 1e-3f);  // the start of the loop
  // The far end of the loop: one straight of 120 m plus a quarter turn of 40 m radius, 62.83 m,
  // gives 182.83 m.
  EXPECT_NEAR(oval.routeDistance({0.0f, 0.0f, 100.0f}), 120.0f + 20.0f * 3.14159265f, 1e-2f);
}

TEST_F(TestOvalWorld, BuildsWallsCircuitAndDashboard) {
  TestOval oval = buildTestOval(scene);
  ASSERT_NE(oval.circuit, nullptr);
  EXPECT_EQ(oval.circuit->waypoints().size(), 18u);
  EXPECT_EQ(oval.circuit->numPoints, 18);
  // The circuit's straight-line loop is a little shorter than the curved centreline.
  EXPECT_NEAR(oval.circuit->distances.back(), oval.length(), oval.length() * 0.02f);
  const auto walls = scene.findWithTag("Wall");
  EXPECT_GT(walls.size(), 60u);
  for (GameObject* w : walls) EXPECT_FALSE(oval.onTrack(w->transform().position()));
  for (const char* label : {"Speed Text", "MPH Text", "Gear Text"})
    EXPECT_NE(require(scene.find(label), label).getComponent<Text>(), nullptr) << label;
  for (const char* slider : {"RPM Slider", "Nitro Slider"})
    EXPECT_NE(require(scene.find(slider), slider).getComponent<Slider>(), nullptr) << slider;
  for (int slot = 0; slot < 6; ++slot) EXPECT_TRUE(oval.onTrack(oval.gridPosition(slot), 1.5f));
}

TEST_F(TestOvalWorld, WiringPointsTrackerAndDriverAtTheCircuit) {
  TestOval oval = buildTestOval(scene);
  GameObject& car = spawn("Opponent Car", oval.gridPosition(0), oval.gridRotation());
  // The name has to be set before the wiring, because the target object made there is named after
  // the car.
  car.setName("Lena");
  auto* tracker = car.getComponent<WaypointProgressTracker>();
  auto* driver = car.getComponent<CarAiControl>();
  // This is the precondition for the first half of the test: the template brings no target, so the
  // wiring has to create one. The object count taken next shows that it creates exactly one.
  ASSERT_FALSE(tracker->target.isSet());
  const size_t before = scene.objectCount();
  wireSpawnedCar(car, *oval.circuit);
  EXPECT_EQ(tracker->circuit.get(), oval.circuit);
  GameObject* target = scene.find("Lena Waypoint Target");
  ASSERT_NE(target, nullptr);
  EXPECT_EQ(tracker->target.get(), target);
  EXPECT_EQ(driver->driveTarget.get(), target);
  EXPECT_TRUE(driver->driving);
  EXPECT_FALSE(driver->enabled());  // the race switches the driver on
  EXPECT_EQ(scene.objectCount(), before + 1);

  // A tracker that already has a target keeps it; nothing new is made.
  GameObject& second = spawn("Opponent Car", oval.gridPosition(1), oval.gridRotation());
  GameObject& own = scene.createObject("Own Target");
  second.getComponent<WaypointProgressTracker>()->target = &own;
  const size_t count = scene.objectCount();
  wireSpawnedCar(second, *oval.circuit);
  EXPECT_EQ(second.getComponent<CarAiControl>()->driveTarget.get(), &own);
  EXPECT_EQ(scene.objectCount(), count);
}

TEST_F(TestOvalWorld, OpponentOnlyStartsWithoutDashboardObjects) {
  // Only a floor is laid, with no dashboard, so the car's start-up has to finish without finding
  // any read-outs.
  buildTiledFloor(scene, -20.0f, 20.0f, -20.0f, 20.0f);
  GameObject& car = spawn("Opponent Car", {0.0f, 0.7f, 0.0f}, Quat::identity());
  engine.step();
  auto* c = car.getComponent<CarController>();
  EXPECT_FALSE(c->playerCar);
  EXPECT_EQ(c->maxHandbrakeTorque, std::numeric_limits<float>::max());  // start-up completed
  EXPECT_GT(c->currentTorque(), 0.0f);
}

TEST_F(TestOvalWorld, ComputerDriverLapsTheOvalFiveTimesCleanly) {
  TestOval oval = buildTestOval(scene);
  GameObject& car = spawn("Opponent Car", oval.gridPosition(0), oval.gridRotation());
  wireSpawnedCar(car, *oval.circuit);
  car.getComponent<CarAiControl>()->setEnabled(true);

  const float lapLength = oval.length();
  // Starting from the car's own route distance keeps the grid slot's offset out of the first
  // step's travel.
  float travelled = 0.0f, last = oval.routeDistance(car.transform().position());
  float lapStart = 0.0f, time = 0.0f, closestToWall = 99.0f;
  float progressCheckTime = 0.0f, progressAtCheck = 0.0f;
  int laps = 0;
  std::printf("[ oval     ] %.0f m lap:", lapLength);
  // The limit is simulated time. Five laps are about 2457 m, so finishing within 300 s needs an
  // average of a little over 8 m/s.
  while (laps < 5 && time < 300.0f) {
    engine.step();
    time += 0.02f;
    const Vec3 p = car.transform().position();
    const float d = oval.routeDistance(p);
    // Route distance jumps at the start line, so a change of more than half a lap is taken as a
    // crossing. From 490 m to 1 m the raw change is -489, and adding 491.33 gives 2.33 m forwards.
    // The opposite jump is corrected downwards, so reversing over the line takes travel away.
    float delta = d - last;
    if (delta < -lapLength * 0.5f) delta += lapLength;
    if (delta > lapLength * 0.5f) delta -= lapLength;
    travelled += delta;
    last = d;
    closestToWall = std::min(closestToWall, oval.layout.laneWidth * 0.5f - std::fabs(oval.lateralOffset(p)));
    ASSERT_TRUE(oval.onTrack(p, 1.2f)) << "the body touched a wall at " << d << " m, t = " << time;
    // Every 5 s the car must have gained more than 50 m, an average of 10 m/s. The first window
    // includes the standing start.
    if (time - progressCheckTime >= 5.0f) {
      ASSERT_GT(travelled - progressAtCheck, 50.0f) << "stuck at " << d << " m, t = " << time;
      progressCheckTime = time;
      progressAtCheck = travelled;
    }
    // Laps are counted from where the car started and not from the start line, so the first time
    // includes pulling away from rest.
    if (travelled >= lapLength * float(laps + 1)) {
      ++laps;
      std::printf(" %.2f s", time - lapStart);
      lapStart = time;
    }
  }
  std::printf(" (closest to a wall %.2f m)\n", closestToWall);
  // Running out of time leaves the loop without an assertion, and this is where that shows up.
  EXPECT_EQ(laps, 5);
}

}  // namespace
}  // namespace racer
