// The engine's static ray index over the shipped tracks: random rays give Bullet's hits, and the
// index's grid gives exactly the hits of its hierarchy on every track.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../platform/physics/ray_index_support.h"
#include "game/game_registry.h"
#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/static_ray_index.h"
#include "platform/scene/game_object.h"
#include "platform/startup/standard_engine.h"
#include "track/track_surface.h"

namespace racer::test {
namespace {

// Random rays over a whole track: the wheels' short rays down onto the road, the opponents'
// level feelers into the barriers, and rays in any direction from anywhere over the ground.
TEST(RayIndexTrack, RandomRaysOverATrackAgreeWithBullet) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  Scene& scene = engine.newScene("Track");
  GameObject& holder = scene.createObject("Track");
  holder.setActive(false);
  auto& surface = holder.addComponent<TrackSurface>();
  surface.buildVisuals = false;
  surface.track.set(engine.assets().get<TrackAsset>("Harbour Circuit"));
  ASSERT_TRUE(surface.track.isSet());
  holder.setActive(true);
  engine.step();
  PhysicsWorld& world = PhysicsWorld::get(scene);
  const TrackGeometry& g = surface.track->geometry;

  Random random(7);
  int hits = 0, compared = 0, roundingOff = 0;
  for (int i = 0; i < 6000; ++i) {
    Vec3 from, dir;
    float reach;
    const TrackSection s = g.sampleAt(random.range(0.0f, g.length));
    const float across = random.range(-0.7f, 0.7f) * s.width;
    switch (i % 3) {
      case 0:  // a wheel over the road
        from = s.centre + s.right * across + Vec3{0, random.range(0.2f, 0.8f), 0};
        dir = Vec3{random.range(-0.1f, 0.1f), -1, random.range(-0.1f, 0.1f)};
        reach = random.range(0.3f, 1.2f);
        break;
      case 1:  // a feeler, level, one metre up
        from = s.centre + s.right * across + Vec3{0, 1, 0};
        dir = Quat::angleAxis(random.range(0.0f, 360.0f), Vec3::up()) * Vec3::forward();
        reach = random.range(3.0f, 18.0f);
        break;
      default:  // anything, from anywhere around
        from = s.centre + Vec3{random.range(-60.0f, 60.0f), random.range(-5.0f, 30.0f),
                               random.range(-60.0f, 60.0f)};
        dir = Vec3{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
        reach = random.range(1.0f, 120.0f);
        break;
    }
    const Cast bullet = cast(world, false, from, dir, reach);
    const Cast index = cast(world, true, from, dir, reach);
    ++compared;
    hits += bullet.found ? 1 : 0;
    const ::testing::AssertionResult same = sameHit(bullet, index);
    if (!same && bullet.found && index.found && bullet.hit.collider == index.hit.collider &&
        std::fabs(bullet.hit.distance - index.hit.distance) < 1e-3f) {
      // Bullet works out plane distances in single precision from the world origin, which
      // costs it about 1e-4 m this far out (hundreds of metres) at shallow angles: then the
      // index must be the one within 1e-4 m of the exact distance.
      const auto* mesh = dynamic_cast<const MeshCollider*>(index.hit.collider);
      ASSERT_NE(mesh, nullptr);
      EXPECT_NEAR(index.hit.distance, exactDistance(*mesh, from, dir), 1e-4) << "ray " << i;
      ++roundingOff;
      continue;
    }
    ASSERT_TRUE(same) << "ray " << i << " from (" << from.x << ", " << from.y << ", " << from.z
                      << ") along (" << dir.x << ", " << dir.y << ", " << dir.z << ") over "
                      << reach << " m";
  }
  EXPECT_GT(hits, compared / 3) << "many rays should find the track";
  EXPECT_LT(roundingOff, compared / 500) << "Bullet's rounding should show only now and then";
}

// The grid is built on every shipped track, and its rays hit what the hierarchy's hit.
TEST(RayIndexGrid, GridAndTreeAgreeOnEveryTrack) {
  registerGameTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine engine(config);
  for (const char* name : {"Oval Speedway", "Harbour Circuit", "Hill Loop", "Grand Tour"}) {
    SCOPED_TRACE(name);
    const TrackAsset* track = engine.assets().get<TrackAsset>(name);
    ASSERT_NE(track, nullptr);
    const TrackGeometry& g = track->geometry;
    StaticRayIndex index;
    std::vector<Mesh> meshes;
    uint32_t owner = 0;
    for (const MeshData* part : {&g.road, &g.barriers, &g.embankments, &g.ground}) {
      if (part->indices.empty()) continue;
      meshes.push_back(Mesh{part->positions, part->indices});
      meshes.back().add(index, owner++);
    }
    index.build();
    const StaticRayIndex::GridInfo info = index.gridInfo();
    EXPECT_GT(info.cellsX * info.cellsZ, 100) << "a track gets a grid";
    EXPECT_GT(info.entries, index.triangleCount());
    EXPECT_EQ(info.crowdedCells, 0u) << "a track's cells are never crowded";
    EXPECT_LT(info.bytes, size_t(16) << 20);
    compareRandomRays(
        index, meshes,
        [&](Random& r) {
          const TrackSection s = g.sampleAt(r.range(0.0f, g.length));
          return s.centre + s.right * (r.range(-0.8f, 0.8f) * s.width);
        },
        7000, 11);
    // Level feelers at heights around the tops of the barriers and above everything (they
    // skip the walk, or the whole grid, when their box clears the triangles under it).
    Random random(23);
    for (int i = 0; i < 3000; ++i) {
      const TrackSection s = g.sampleAt(random.range(0.0f, g.length));
      const Vec3 from = s.centre + s.right * (random.range(-0.8f, 0.8f) * s.width) +
                        Vec3{0, random.range(0.5f, 6.0f), 0};
      const float a = random.range(0.0f, 6.2832f);
      const Vec3 to = from + Vec3{std::cos(a), random.range(-0.05f, 0.05f), std::sin(a)} *
                                 random.range(3.0f, 30.0f);
      ASSERT_TRUE(sameIndexHit(index, from, to)) << "feeler " << i;
    }
  }
}

}  // namespace
}  // namespace racer::test
