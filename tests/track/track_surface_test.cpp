// The track surface comes alive as road, barriers and ground that cars can stand on.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/startup/standard_engine.h"
#include "track/track_surface.h"

namespace racer {
namespace {

// Builds a track surface from a stock track asset in an in-memory engine, then casts rays from the
// first section's centre and checks the tag of whatever each one hits.
TEST(TrackSurface, BuildsRoadWallsAndGroundThatRaysHit) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Track");
  GameObject& holder = scene.createObject("Track");
  // Kept inactive until the track is assigned, so activation already finds it set; the count below
  // is read before any step, so building must finish during activation.
  holder.setActive(false);
  auto& surface = holder.addComponent<TrackSurface>();
  surface.track.set(engine.assets().get<TrackAsset>("Oval Speedway"));
  ASSERT_TRUE(surface.track.isSet());
  holder.setActive(true);
  EXPECT_GT(surface.builtObjects(), 100);
  engine.step();

  const TrackGeometry& g = surface.track->geometry;
  auto& physics = PhysicsWorld::get(scene);
  struct Probe {
    Vec3 from;
    Vec3 dir;
    const char* tag;
  };
  TrackSection start = g.sampleAt(0);
  // Dropping the height and renormalising keeps the side rays level on a banked section, and makes
  // the 60 below a true horizontal distance.
  Vec3 flatRight = Vec3{start.right.x, 0, start.right.z}.normalized();
  const Probe probes[] = {
      {start.centre + Vec3{0, 5, 0}, Vec3::down(), "Road"},
      {start.centre + Vec3{0, 0.5f, 0}, flatRight, "Wall"},
      {start.centre + Vec3{0, 0.5f, 0}, -flatRight, "Wall"},
      // Far above the barrier the fence still stands: no car gets over.
      {start.centre + Vec3{0, 8.0f, 0}, flatRight, "Wall"},
      {start.centre + flatRight * 60.0f + Vec3{0, 5, 0}, Vec3::down(), "Terrain"},
  };
  for (const auto& p : probes) {
    RaycastHit hit;
    // A miss ends the test here, because the next line dereferences the hit collider.
    ASSERT_TRUE(physics.raycast(p.from, p.dir, 100.0f, hit)) << p.tag;
    EXPECT_EQ(hit.collider->gameObject().tag(), p.tag);
  }
}

}  // namespace
}  // namespace racer
