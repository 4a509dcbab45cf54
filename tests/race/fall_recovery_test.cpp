// Fall recovery: a car that falls out of the world is back on the course at once and at
// rest, an opponent on its route, the player's own car on its last checkpoint.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/physics/box_collider.h"
#include "platform/physics/rigid_body.h"
#include "race/fall_recovery.h"
#include "race_world.h"
#include "track/track_surface.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer::test {
namespace {

struct Falls : RaceWorld {
  FallRecovery* recovery = nullptr;

  void SetUp() override {
    makeManager(3, 4);  // checkpoints on the ground (y = 0) every 100 m along +Z
    activateManager();
    placeRacers();
    recovery = &managerObject->addComponent<FallRecovery>();
  }

  /// Gives racer `i`'s car a body, 0.6 m above the ground that is not there.
  RigidBody& dropFromTheCourse(size_t i) {
    GameObject& c = car(i);
    c.transform().setPosition(Vec3{0, 0.6f, 0});
    c.addComponent<BoxCollider>().size = Vec3{1.8f, 0.6f, 4.2f};
    RigidBody& body = c.addComponent<RigidBody>();
    body.mass = 1000;
    body.canSleep = false;
    return body;
  }

  /// Steps frames until `putBack()` says the car was put back; returns the frame's number
  /// (1-based), and the car's lowest height until then in `lowest`. 0: not within 200.
  template <class F>
  int fallUntilPutBack(size_t racer, F&& putBack, float& lowest) {
    lowest = car(racer).transform().position().y;
    for (int frame = 1; frame <= 200; ++frame) {
      const float before = car(racer).transform().position().y;
      engine.step();
      if (putBack()) {
        EXPECT_LT(before, recovery->fallLimit()) << "put back only once below the limit";
        return frame;
      }
      lowest = std::min(lowest, car(racer).transform().position().y);
    }
    return 0;
  }
};

TEST_F(Falls, AFallingOpponentIsBackOnItsRouteAtOnceAndAtRest) {
  RigidBody& body = dropFromTheCourse(1);
  OpponentAssist& assist = *info(1).assist;
  WaypointProgressTracker& tracker = car(1).addComponent<WaypointProgressTracker>();
  tracker.setEnabled(false);
  GameObject& target = makeObject("Marco Waypoint Target");
  target.transform().setPositionAndRotation(Vec3{3, 0.3f, 20}, Quat::euler(0, 40, 0));
  tracker.target = target;
  assist.timer = 12;

  float lowest = 0;
  const int frame = fallUntilPutBack(1, [&] { return assist.putBacks() == 1; }, lowest);
  ASSERT_GT(frame, 0) << "never put back";
  // 3.6 m of free fall take 43 frames; the car goes back in the step that finds it below.
  EXPECT_LE(frame, 45);
  EXPECT_GT(lowest, recovery->fallLimit() - 0.5f);
  EXPECT_LT(Vec3::distance(car(1).transform().position(), target.transform().position()), 0.05f);
  EXPECT_LT(Quat::angle(car(1).transform().rotation(), target.transform().rotation()), 0.5f);
  EXPECT_LT(body.velocity().length(), 0.5f) << "at rest, not still falling";
  EXPECT_LT(assist.timer, 0.1f) << "a put-back restarts the no-progress timer";
}

TEST_F(Falls, ThePlayersOwnCarGoesBackOntoTheCheckpointItPassedLast) {
  struct Case {
    int passed;      // checkpoints passed on this lap
    int checkpoint;  // where the car goes back to (1-based)
  };
  const Case cases[] = {{2, 2}, {0, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.passed);
    RigidBody* body = car(0).getComponent<RigidBody>();
    if (!body) body = &dropFromTheCourse(0);
    car(0).transform().setPositionAndRotation(Vec3{0, 0.6f, 0}, Quat::identity());
    body->setVelocity(Vec3::zero());
    info(0).checkpointsPassed = c.passed;
    GameObject& checkpoint = *checkpoints.at(size_t(c.checkpoint - 1));
    checkpoint.transform().setRotation(Quat::euler(0, 30, 0));
    const int before = recovery->putBacks(0);

    float lowest = 0;
    const int frame = fallUntilPutBack(0, [&] { return recovery->putBacks(0) > before; }, lowest);
    ASSERT_GT(frame, 0) << "never put back";
    EXPECT_LE(frame, 45);
    EXPECT_EQ(recovery->putBacks(0), before + 1);
    EXPECT_LT(Vec3::distance(car(0).transform().position(), checkpoint.transform().position()), 0.05f);
    EXPECT_LT(Quat::angle(car(0).transform().rotation(), checkpoint.transform().rotation()), 0.5f);
    EXPECT_LT(body->velocity().length(), 0.5f);
  }
}

TEST_F(Falls, TheLimitLiesAFewMetresBelowTheLowestRoad) {
  // Without a track: the lowest place of the course, here a checkpoint in a dip.
  checkpoints.at(2)->transform().setPosition(Vec3{0, -7, 300});
  EXPECT_FLOAT_EQ(recovery->fallLimit(), -7.0f - recovery->fallDepth);

  // With a track: its lowest road, which lies under every checkpoint and route point.
  FallRecovery& onTrack = makeObject("Another Race").addComponent<FallRecovery>();
  EXPECT_FLOAT_EQ(onTrack.fallLimit(), -std::numeric_limits<float>::infinity())
      << "no race manager beside it: nothing falls";
  auto definition = TrackDefinition::fromJson(nlohmann::json::parse(R"({
    "points": [[0, 0, 20], [0, 200, 15], [150, 200, -12], [150, 0, 20]]
  })"), "dip");
  ASSERT_TRUE(definition) << definition.message();
  auto geometry = buildTrackGeometry(definition.value());
  ASSERT_TRUE(geometry) << geometry.message();
  auto asset = std::make_unique<TrackAsset>();
  asset->definition = definition.value();
  asset->geometry = geometry.value();
  const float ground = asset->geometry.groundHeight;
  ASSERT_LT(ground, -12.0f);
  GameObject& track = makeObject("Track");
  track.setActive(false);
  TrackSurface& surface = track.addComponent<TrackSurface>();
  surface.buildVisuals = false;
  surface.track.set(engine.assets().add("Dip", std::move(asset)));
  track.setActive(true);
  FallRecovery& second = managerObject->addComponent<FallRecovery>();
  EXPECT_FLOAT_EQ(second.fallLimit(), ground - second.fallDepth);
}

}  // namespace
}  // namespace racer::test
