// Ray casts through the world's static triangle index give the same hits as
// Bullet's own ray test: on a small fixture with the awkward cases, and on a
// whole track with random rays. The index also follows static meshes that move
// or leave. Its grid gives exactly the hits of its hierarchy (same fraction,
// normal and triangle), on every shipped track and on a mesh made of the
// awkward parts: shared edges and corners, walls, a crowded stack, a wide floor.
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "game/game_registry.h"
#include "physics_fixture.h"
#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_step_listener.h"
#include "platform/physics/static_ray_index.h"
#include "platform/scene/game_object.h"
#include "platform/startup/standard_engine.h"
#include "track/track_surface.h"

namespace racer::test {
namespace {

void setRayIndex(PhysicsWorld& world, bool on) {
  PhysicsWorld::Settings s = world.settings();
  s.rayIndex = on;
  world.setSettings(s);
}

struct Cast {
  bool found = false;
  RaycastHit hit;
};

Cast cast(PhysicsWorld& world, bool indexed, const Vec3& from, const Vec3& dir, float reach,
          const RigidBody* ignore = nullptr, bool triggers = true) {
  setRayIndex(world, indexed);
  Cast c;
  c.found = world.raycast(from, dir, reach, c.hit, ignore, triggers);
  return c;
}

/// Both paths agree: same collider and body, distance, point and normal to rounding.
::testing::AssertionResult sameHit(const Cast& bullet, const Cast& index, float tolerance = 1e-4f) {
  if (bullet.found != index.found)
    return ::testing::AssertionFailure()
           << "Bullet " << (bullet.found ? "hits" : "misses") << ", the index "
           << (index.found ? "hits" : "misses")
           << (bullet.found ? " (Bullet at " + std::to_string(bullet.hit.distance) + ")"
                            : " (index at " + std::to_string(index.hit.distance) + ")");
  if (!bullet.found) return ::testing::AssertionSuccess();
  const RaycastHit& a = bullet.hit;
  const RaycastHit& b = index.hit;
  if (a.collider != b.collider || a.rigidbody != b.rigidbody)
    return ::testing::AssertionFailure()
           << "different colliders: '" << a.collider->gameObject().name() << "' and '"
           << b.collider->gameObject().name() << "'";
  if (std::fabs(a.distance - b.distance) > tolerance)
    return ::testing::AssertionFailure() << "distances " << a.distance << " and " << b.distance;
  if (Vec3::distance(a.point, b.point) > 2 * tolerance)
    return ::testing::AssertionFailure() << "points differ by " << Vec3::distance(a.point, b.point);
  if (Vec3::dot(a.normal, b.normal) < 0.9999f)
    return ::testing::AssertionFailure()
           << "normals (" << a.normal.x << ", " << a.normal.y << ", " << a.normal.z << ") and ("
           << b.normal.x << ", " << b.normal.y << ", " << b.normal.z << ")";
  return ::testing::AssertionSuccess();
}

// A 10 m square of two triangles at y = 2 (the diagonal from (-5, -5) to (5, 5) is their
// shared edge) over the fixture's floor box, a car-sized body standing on the square and a
// trigger gate beside it.
struct RayIndexTest : PhysicsTest {
  GameObject& slab = scene.createObject("Slab");
  GameObject& car = makeBox("Car", {3, 2.8f, -3}, {1.5f, 1.5f, 3}, 1000);
  GameObject& gate = makeBox("Gate", {-3, 3, -3}, {2, 2, 0.2f});

  RayIndexTest() {
    slab.transform().setPosition({0, 2, 0});
    auto& mesh = slab.addComponent<MeshCollider>();
    EXPECT_TRUE(mesh.setMesh({{-5, 0, -5}, {5, 0, -5}, {5, 0, 5}, {-5, 0, 5}}, {0, 1, 2, 0, 2, 3}));
    gate.getComponent<BoxCollider>()->isTrigger = true;
    body(car).useGravity = false;
    engine.step();
  }
};

TEST_F(RayIndexTest, AwkwardRaysHitWhatBulletsRayTestHits) {
  RigidBody& carBody = body(car);
  struct Case {
    const char* what;
    Vec3 from, dir;
    float reach;
    const char* expect;  // object hit, or nullptr for a miss
    float distance;      // expected distance when something is hit (< 0: not checked)
    bool ignoreCar = false;
    bool triggers = true;
  };
  const Case cases[] = {
      {"straight down onto a face", {-2, 5, 1}, {0, -1, 0}, 10, "Slab", 3},
      {"from underneath (faces are double-sided)", {-2, 1, 1}, {0, 1, 0}, 10, "Slab", 1},
      {"oblique, long direction vector", {-4, 4, 4}, {2, -4, -1}, 10, "Slab", std::sqrt(21.0f) / 2},
      {"along the shared diagonal edge", {1, 5, 1}, {0, -1, 0}, 10, "Slab", 3},
      {"through a corner", {-5.5f, 5, 5.5f}, {0.5f, -3, -0.5f}, 10, "Slab", std::sqrt(9.5f)},
      {"a hair outside the outer edge", {-5.01f, 5, 0}, {0, -1, 0}, 2.9f, nullptr, -1},
      {"parallel, in the plane", {-8, 2, 0}, {1, 0, 0}, 20, nullptr, -1},
      {"parallel, just above the plane", {-8, 2.01f, 0}, {1, 0, 0}, 5, nullptr, -1},
      {"starting on the plane", {-2, 2, 1}, {0, -1, 0}, 1.5f, nullptr, -1},
      {"reach ending exactly on the plane", {-2, 5, 1}, {0, -1, 0}, 3, nullptr, -1},
      {"reach a millimetre short", {-2, 5, 1}, {0, -1, 0}, 2.999f, nullptr, -1},
      {"reach a millimetre past", {-2, 5, 1}, {0, -1, 0}, 3.001f, "Slab", 3},
      {"the car is nearer than the road", {3, 8, -3}, {0, -1, 0}, 10, "Car", 4.45f},
      {"the car's own ray skips it", {3, 8, -3}, {0, -1, 0}, 10, "Slab", 6, true},
      {"starting inside the car, skipping it", {3, 2.8f, -3}, {0, -1, 0}, 5, "Slab", 0.8f, true},
      {"starting inside the car", {3, 2.8f, -3}, {0, -1, 0}, 5, nullptr, -2},
      {"the road is nearer than the car", {3, 1, -3}, {0, 1, 0}, 10, "Slab", 1},
      {"a trigger in the way", {-3, 3, -8}, {0, 0, 1}, 10, "Gate", 4.9f},
      {"a trigger, triggers off", {-3, 2.5f, -8}, {0, -0.1f, 1}, 10, "Slab", -1, false, false},
      {"past the slab onto the floor", {7, 5, 0}, {0, -1, 0}, 10, "Floor", 5},
      {"nothing within reach", {0, 30, 0}, {0, 1, 0}, 10, nullptr, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RigidBody* ignore = c.ignoreCar ? &carBody : nullptr;
    const Cast bullet = cast(world(), false, c.from, c.dir, c.reach, ignore, c.triggers);
    const Cast index = cast(world(), true, c.from, c.dir, c.reach, ignore, c.triggers);
    EXPECT_TRUE(sameHit(bullet, index));
    if (c.distance < -1.5f) continue;  // only that both paths agree
    ASSERT_EQ(index.found, c.expect != nullptr);
    if (!c.expect) continue;
    EXPECT_EQ(index.hit.collider->gameObject().name(), c.expect);
    if (c.distance >= 0) {
      EXPECT_NEAR(index.hit.distance, c.distance, 1e-4f);
    }
    EXPECT_LT(Vec3::dot(index.hit.normal, c.dir), 0.0f) << "the normal faces the caster";
  }
}

TEST_F(RayIndexTest, FollowsStaticMeshesThatMoveOrLeave) {
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({-2, 5, 1}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 3.0f, 1e-4f);
  slab.transform().setPosition({0, 3, 0});
  engine.step();
  ASSERT_TRUE(world().raycast({-2, 5, 1}, {0, -1, 0}, 10, hit));
  EXPECT_NEAR(hit.distance, 2.0f, 1e-4f) << "the index follows a moved mesh";
  slab.setActive(false);
  ASSERT_TRUE(world().raycast({-2, 5, 1}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor") << "a deactivated mesh is gone at once";
  slab.setActive(true);
  ASSERT_TRUE(world().raycast({-2, 5, 1}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &slab);
  scene.destroy(slab);
  engine.step();
  ASSERT_TRUE(world().raycast({-2, 5, 1}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Floor");
}

/// Casts one ray inside every step, before Bullet moves anything (as wheels do).
struct StepCaster : PhysicsStepListener {
  PhysicsWorld* world = nullptr;
  Vec3 from;
  bool found = false;
  RaycastHit hit;
  void prePhysicsStep(float) override { found = world->raycast(from, {0, -1, 0}, 10, hit); }
};

TEST_F(RayIndexTest, RaysFollowBodiesThatMoveOrAreMoved) {
  RigidBody& carBody = body(car);
  carBody.setVelocity({0, 0, 30});  // the car slides along +z, 0.6 m a step
  StepCaster caster;  // rays inside the step must not leave stale boxes for the ones after it
  caster.world = &world();
  caster.from = {-4, 8, 4};
  world().addStepListener(&caster);
  for (int step = 0; step < 40; ++step) {
    engine.step();
    ASSERT_TRUE(caster.found);
    SCOPED_TRACE("step " + std::to_string(step));
    const Vec3 at = car.transform().position();
    for (const Vec3& from :
         {at + Vec3{0, 5, 0}, at + Vec3{0.6f, 5, 1.3f}, at + Vec3{-0.6f, 5, -1.3f}}) {
      const Cast bullet = cast(world(), false, from, {0, -1, 0}, 10);
      const Cast index = cast(world(), true, from, {0, -1, 0}, 10);
      EXPECT_TRUE(sameHit(bullet, index));
      ASSERT_TRUE(index.found);
      EXPECT_EQ(&index.hit.collider->gameObject(), &car);
    }
  }
  // Put somewhere else by code: rays find it there from the next step on, and no longer
  // where it was.
  const Vec3 before = car.transform().position();
  car.transform().setPosition({4, 6, 4});
  caster.from = {4, 12, 4};
  engine.step();
  ASSERT_TRUE(caster.found);
  EXPECT_EQ(&caster.hit.collider->gameObject(), &car) << "inside the step it is there already";
  for (const Vec3& from : {Vec3{4, 12, 4}, before + Vec3{0, 5, 0}}) {
    const Cast bullet = cast(world(), false, from, {0, -1, 0}, 10);
    const Cast index = cast(world(), true, from, {0, -1, 0}, 10);
    EXPECT_TRUE(sameHit(bullet, index));
  }
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({4, 12, 4}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &car);
  const bool below = world().raycast(before + Vec3{0, 5, 0}, {0, -1, 0}, 10, hit);
  EXPECT_FALSE(below && &hit.collider->gameObject() == &car);
  world().removeStepListener(&caster);
}

uint32_t bits(float f) {
  return std::bit_cast<uint32_t>(f);
}

// Boxes set at an angle to the axes (a trigger gate across the track, a solid block), and
// rays from inside them (the index turns those starting well inside away before Bullet),
// through them, and past their faces, edges and corners: the index answers as Bullet does,
// to the bit.
TEST_F(RayIndexTest, RaysAtBoxesSetAtAnAngleGetBulletsAnswerToTheBit) {
  GameObject& tilted = makeBox("Block", {-12, 4, 10}, {3, 1.5f, 2});
  tilted.transform().setRotation(Quat::angleAxis(35.0f, Vec3{1, 2, 0.5f}.normalized()));
  GameObject& angled = makeBox("Angled gate", {12, 3, 10}, {9, 4, 0.5f});
  angled.transform().setRotation(Quat::angleAxis(-28.0f, Vec3::up()));
  angled.getComponent<BoxCollider>()->isTrigger = true;
  // Square to the axes: most normals have exact zeros.
  GameObject& square = makeBox("Square gate", {0, 7, 16}, {6, 3, 0.5f});
  square.getComponent<BoxCollider>()->isTrigger = true;
  engine.step();

  struct Target {
    GameObject* box;
    Vec3 half;
  };
  const Target targets[] = {
      {&tilted, {1.5f, 0.75f, 1}}, {&angled, {4.5f, 2, 0.25f}}, {&square, {3, 1.5f, 0.25f}}};
  // Metres off the surface (< 0: inside), either side of 0.1 m (how deep inside a start
  // must lie for the index not to ask Bullet). Never exactly on it: a hit on a corner of the
  // box that is also a corner of its broadphase box is lost or kept by rounding in Bullet's
  // broadphase.
  const float offsets[] = {-0.5f, -0.12f, -0.1f, -0.08f, -0.01f, 0.005f, 0.011f,
                           0.05f, 0.09f,  0.1f,  0.11f,  0.13f,  0.4f};
  Random random(17);
  int hits = 0, misses = 0, deepInside = 0;
  for (const Target& t : targets) {
    const Transform& frame = t.box->transform();
    for (int i = 0; i < 3000; ++i) {
      // A point on a face, an edge or a corner, pushed out (or in) along its outward direction.
      Vec3 local{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)};
      const int snapped = 1 + int(random.nextU32() % 3);  // 1: face, 2: edge, 3: corner
      for (int k = 0, axis = int(random.nextU32() % 3); k < snapped; ++k, axis = (axis + 1) % 3)
        local[axis] = local[axis] < 0 ? -1.0f : 1.0f;
      Vec3 out;
      for (int a = 0; a < 3; ++a) out[a] = std::fabs(local[a]) == 1.0f ? local[a] : 0.0f;
      const float offset = offsets[random.nextU32() % std::size(offsets)];
      const Vec3 surface{local.x * t.half.x, local.y * t.half.y, local.z * t.half.z};
      const Vec3 target = surface + out.normalized() * offset;
      // Towards the box, grazing along it, or away from it; sometimes starting at the point.
      Vec3 dir =
          Vec3{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)}
              .normalized();
      if (i % 3 == 0) dir = Vec3::cross(out, dir).normalized();  // along the surface
      const float before = (i % 5 == 0) ? 0.0f : random.range(0.05f, 6.0f);
      const Vec3 from = frame.transformPoint(target - dir * before);
      const Vec3 worldDir = frame.rotation() * dir;
      const float reach = before + random.range(0.05f, 6.0f);
      deepInside += offset < -0.1f && before == 0.0f ? 1 : 0;
      for (const bool triggers : {true, false}) {
        const Cast bullet = cast(world(), false, from, worldDir, reach, nullptr, triggers);
        const Cast index = cast(world(), true, from, worldDir, reach, nullptr, triggers);
        ASSERT_EQ(bullet.found, index.found) << "ray " << i << " offset " << offset;
        if (!bullet.found) {
          ++misses;
          continue;
        }
        ++hits;
        ASSERT_EQ(bullet.hit.collider, index.hit.collider) << "ray " << i;
        ASSERT_EQ(bits(bullet.hit.distance), bits(index.hit.distance)) << "ray " << i;
        for (int a = 0; a < 3; ++a) {
          // Bits, not values: a normal's zero keeps its sign too.
          ASSERT_EQ(bits(bullet.hit.normal[a]), bits(index.hit.normal[a])) << "ray " << i;
          ASSERT_EQ(bits(bullet.hit.point[a]), bits(index.hit.point[a])) << "ray " << i;
        }
      }
    }
  }
  EXPECT_GT(hits, 2000) << "many rays should hit";
  EXPECT_GT(misses, 2000) << "many rays should miss";
  EXPECT_GT(deepInside, 100) << "rays starting well inside a box";
}

/// Distance (double precision) to the nearest triangle of `mesh` along the ray, or -1.
double exactDistance(const MeshCollider& mesh, const Vec3& from, const Vec3& dir) {
  const Transform& t = mesh.transform();
  const Vec3 u = dir.normalized();
  const double o[3] = {from.x, from.y, from.z}, d[3] = {u.x, u.y, u.z};
  auto cross = [](const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  double best = -1;
  for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
    double v[3][3];
    for (int m = 0; m < 3; ++m) {
      const Vec3 w = t.transformPoint(mesh.vertices[mesh.indices[k + size_t(m)]]);
      v[m][0] = w.x, v[m][1] = w.y, v[m][2] = w.z;
    }
    double e1[3], e2[3], s[3], p[3], q[3];
    for (int a = 0; a < 3; ++a)
      e1[a] = v[1][a] - v[0][a], e2[a] = v[2][a] - v[0][a], s[a] = o[a] - v[0][a];
    cross(d, e2, p);
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-18) continue;
    const double b1 = dot(s, p) / det;
    cross(s, e1, q);
    const double b2 = dot(d, q) / det;
    if (b1 < -1e-6 || b2 < -1e-6 || b1 + b2 > 1 + 1e-6) continue;
    const double dist = dot(e2, q) / det;
    if (dist > 0 && (best < 0 || dist < best)) best = dist;
  }
  return best;
}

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

/// The grid's answer and the hierarchy's are the same to the bit.
::testing::AssertionResult sameIndexHit(const StaticRayIndex& index, const Vec3& from,
                                        const Vec3& to, float maxFraction = 1.0f) {
  StaticRayIndex::Hit grid, tree;
  const bool g = index.raycast(from, to, maxFraction, grid);
  const bool t = index.raycastTree(from, to, maxFraction, tree);
  auto where = [&] {
    return " for (" + std::to_string(from.x) + ", " + std::to_string(from.y) + ", " +
           std::to_string(from.z) + ") -> (" + std::to_string(to.x) + ", " + std::to_string(to.y) +
           ", " + std::to_string(to.z) + ")";
  };
  if (g != t)
    return ::testing::AssertionFailure()
           << "the grid " << (g ? "hits" : "misses") << ", the tree " << (t ? "hits" : "misses")
           << (g ? " (grid at " + std::to_string(grid.fraction) + ")"
                 : " (tree at " + std::to_string(tree.fraction) + ")")
           << where();
  if (!g) return ::testing::AssertionSuccess();
  if (grid.fraction != tree.fraction || grid.owner != tree.owner ||
      grid.triangle != tree.triangle || grid.normal.x != tree.normal.x ||
      grid.normal.y != tree.normal.y || grid.normal.z != tree.normal.z)
    return ::testing::AssertionFailure()
           << "grid: owner " << grid.owner << " triangle " << grid.triangle << " at "
           << grid.fraction << ", tree: owner " << tree.owner << " triangle " << tree.triangle
           << " at " << tree.fraction << where();
  return ::testing::AssertionSuccess();
}

struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    const auto at = uint32_t(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
  }
  void add(StaticRayIndex& index, uint32_t owner) const {
    index.addTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(), owner);
  }
};

/// Rays of every kind over a mesh: `around` picks a place near the mesh's surface (and its
/// triangles for rays through points just inside and just outside their edges).
void compareRandomRays(const StaticRayIndex& index, const std::vector<Mesh>& meshes,
                       const std::function<Vec3(Random&)>& around, int count, uint64_t seed) {
  Random random(seed);
  int hits = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 from, to;
    float maxFraction = 1.0f;
    const Vec3 at = around(random);
    switch (i % 7) {
      case 0:  // a wheel, tilted a little
        from = at + Vec3{0, random.range(0.2f, 0.8f), 0};
        to = from + Vec3{random.range(-0.15f, 0.15f), -1, random.range(-0.15f, 0.15f)} *
                        random.range(0.3f, 1.2f);
        break;
      case 1: {  // a feeler, level
        from = at + Vec3{0, 1, 0};
        const float a = random.range(0.0f, 6.2832f);
        to = from + Vec3{std::cos(a), 0, std::sin(a)} * random.range(3.0f, 18.0f);
        break;
      }
      case 2: {  // along an axis (a row or column of cells), some exactly level
        from = at + Vec3{0, random.range(0.0f, 2.0f), 0};
        const float len = random.range(-40.0f, 40.0f);
        const float dy = (i % 2) ? 0.0f : random.range(-0.5f, 0.5f);
        to = from + ((i / 7) % 2 ? Vec3{len, dy, 0} : Vec3{0, dy, len});
        break;
      }
      case 3:  // straight down from high up
        from = at + Vec3{0, random.range(0.5f, 30.0f), 0};
        to = from + Vec3{0, -random.range(1.0f, 40.0f), 0};
        break;
      case 4:  // anything, from anywhere around, part of the way
        from = at + Vec3{random.range(-30.0f, 30.0f), random.range(-3.0f, 20.0f),
                         random.range(-30.0f, 30.0f)};
        to = from +
             Vec3{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)} *
                 random.range(1.0f, 150.0f);
        maxFraction = random.range(0.1f, 1.0f);
        break;
      default: {  // through a point of a triangle's edge, pushed in or out by up to twice
                  // the edge tolerance, from either side
        const Mesh& m = meshes[random.nextU32() % meshes.size()];
        const size_t tri = random.nextU32() % (m.indices.size() / 3);
        const Vec3 p0 = m.vertices[m.indices[tri * 3]], p1 = m.vertices[m.indices[tri * 3 + 1]],
                   p2 = m.vertices[m.indices[tri * 3 + 2]];
        const Vec3 n = Vec3::cross(p1 - p0, p2 - p0);
        if (!(n.length() > 1e-6f)) continue;
        const Vec3 edge = p1 - p0;
        const Vec3 out = Vec3::cross(edge, n).normalized();  // in the plane, off the edge
        const float height = n.length() / edge.length();
        const Vec3 target = p0 + edge * random.range(-0.01f, 1.01f) +
                            out * (height * 1e-4f * random.range(-2.0f, 2.0f)) *
                                (Vec3::dot(out, p2 - p0) > 0 ? -1.0f : 1.0f);
        const Vec3 dir =
            (n.normalized() +
             Vec3{random.range(-0.7f, 0.7f), random.range(-0.7f, 0.7f), random.range(-0.7f, 0.7f)})
                .normalized() *
            ((i % 2) ? 1.0f : -1.0f);
        const float before = random.range(0.05f, 3.0f);
        from = target - dir * before;
        to = target + dir * random.range(0.05f, 3.0f);
        break;
      }
    }
    StaticRayIndex::Hit h;
    hits += index.raycastTree(from, to, maxFraction, h) ? 1 : 0;
    ASSERT_TRUE(sameIndexHit(index, from, to, maxFraction)) << "ray " << i;
  }
  EXPECT_GT(hits, count / 4) << "many rays should hit something";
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

// A mesh of awkward parts: a floor of unit quads (every corner shared by up to six
// triangles, every cell edge on a triangle edge), walls standing on cell edges, a ramp, a
// stack of floors too crowded for the grid and one triangle too wide for it.
TEST(RayIndexGrid, GridAndTreeAgreeOnSharedEdgesWallsAndCrowds) {
  Mesh floor, walls, stack, wide;
  for (int x = 0; x < 24; ++x)
    for (int z = 0; z < 24; ++z) {
      const float fx = float(x), fz = float(z);
      floor.quad({fx, 0, fz}, {fx, 0, fz + 1}, {fx + 1, 0, fz + 1}, {fx + 1, 0, fz});
    }
  for (int z = 0; z < 24; ++z) {
    const float fz = float(z);
    walls.quad({4, 0, fz}, {4, 2, fz}, {4, 2, fz + 1}, {4, 0, fz + 1});
    walls.quad({8, 0, fz}, {8, 2, fz}, {8, 2, fz + 1}, {8, 0, fz + 1});
    walls.quad({fz, 0, 12}, {fz, 3, 12}, {fz + 1, 3, 12}, {fz + 1, 0, 12});
  }
  walls.quad({12, 0, 2}, {12, 0, 6}, {20, 4, 6}, {20, 4, 2});  // a ramp
  for (int k = 1; k <= 160; ++k) {
    const float y = 0.125f * float(k);
    stack.quad({16, y, 16}, {16, y, 17}, {17, y, 17}, {17, y, 16});
  }
  wide.vertices = {{-500, -1, -500}, {-500, -1, 800}, {800, -1, -500}};
  wide.indices = {0, 1, 2};

  StaticRayIndex index;
  floor.add(index, 0);
  walls.add(index, 1);
  stack.add(index, 2);
  wide.add(index, 3);
  index.build();
  const StaticRayIndex::GridInfo info = index.gridInfo();
  EXPECT_GE(info.crowdedCells, 1u) << "the stack's cell is left to the tree";
  EXPECT_EQ(info.wideTriangles, 1u) << "the wide triangle has a list of its own";

  // Straight down onto every corner and edge midpoint of the floor: shared by several
  // coplanar triangles, all crossed at the same fraction.
  for (int x = 0; x <= 24; ++x)
    for (int z = 0; z <= 24; ++z)
      for (const Vec3& at : {Vec3{float(x), 0, float(z)}, Vec3{x + 0.5f, 0, float(z)},
                             Vec3{float(x), 0, z + 0.5f}, Vec3{x + 0.5f, 0, z + 0.5f}}) {
        ASSERT_TRUE(sameIndexHit(index, at + Vec3{0, 0.5f, 0}, at - Vec3{0, 0.25f, 0}));
        ASSERT_TRUE(sameIndexHit(index, at + Vec3{0.3f, 1.0f, 0.2f}, at - Vec3{0.3f, 1.0f, 0.2f}));
      }
  // Level along the walls' planes and across them at their edges.
  for (int k = 0; k <= 48; ++k) {
    const float f = 0.5f * float(k);
    ASSERT_TRUE(sameIndexHit(index, {4, 1, -1}, {4, 1, 30}));
    ASSERT_TRUE(sameIndexHit(index, {-1, f * 0.125f, f}, {30, f * 0.125f, f}));
    ASSERT_TRUE(sameIndexHit(index, {f, 1.5f, -2}, {f, 1.5f, 25}));
    ASSERT_TRUE(sameIndexHit(index, {f, 2.0f, 10}, {f, 2.0f, 14}));
  }
  // Through the stack, from above and from the side.
  ASSERT_TRUE(sameIndexHit(index, {16.5f, 25, 16.5f}, {16.5f, -5, 16.5f}));
  ASSERT_TRUE(sameIndexHit(index, {16.5f, 10.01f, 14}, {16.5f, 10.01f, 19}));
  ASSERT_TRUE(sameIndexHit(index, {10, 10.05f, 10}, {20, 9.0f, 20}));

  const std::vector<Mesh> meshes = {floor, walls, stack, wide};
  compareRandomRays(
      index, meshes,
      [](Random& r) {
        // Often exactly on a cell corner or edge.
        const float x = r.range(-2.0f, 26.0f), z = r.range(-2.0f, 26.0f);
        switch (r.nextU32() % 3) {
          case 0:
            return Vec3{std::round(x), 0, std::round(z)};
          case 1:
            return Vec3{std::round(x), 0, z};
          default:
            return Vec3{x, 0, z};
        }
      },
      20000, 5);

  // A hit at the expected place, to be sure the comparisons compare something.
  StaticRayIndex::Hit hit;
  ASSERT_TRUE(index.raycast({2.25f, 5, 3.75f}, {2.25f, -5, 3.75f}, 1.0f, hit));
  EXPECT_EQ(hit.owner, 0u);
  EXPECT_FLOAT_EQ(hit.fraction, 0.5f);
  EXPECT_FLOAT_EQ(hit.normal.y, 1.0f);
  ASSERT_TRUE(index.raycast({2.25f, 5, 40}, {2.25f, -5, 40}, 1.0f, hit));
  EXPECT_EQ(hit.owner, 3u) << "beside the floor the wide triangle is there";
  EXPECT_FLOAT_EQ(hit.fraction, 0.6f);
}

// No triangles, no spread on the ground plane, rays that are not numbers.
TEST(RayIndexGrid, EdgeCases) {
  StaticRayIndex index;
  index.build();
  StaticRayIndex::Hit hit;
  EXPECT_FALSE(index.raycast({0, 1, 0}, {0, -1, 0}, 1.0f, hit));
  EXPECT_EQ(index.gridInfo().bytes, 0u);

  // A pole of triangles all over one spot: one cell, crowded.
  Mesh pole;
  for (int k = 0; k < 300; ++k) {
    const float a = 0.021f * float(k), y = 0.05f * float(k);
    pole.quad({0, y, 0}, {std::cos(a) * 0.1f, y, std::sin(a) * 0.1f},
              {std::cos(a) * 0.1f, y + 1, std::sin(a) * 0.1f}, {0, y + 1, 0});
  }
  pole.add(index, 0);
  index.build();
  EXPECT_EQ(index.gridInfo().crowdedCells, 1u);
  for (int k = 0; k < 200; ++k) {
    const float a = 0.031f * float(k), y = 0.07f * float(k);
    const Vec3 from{std::cos(a) * 2, y, std::sin(a) * 2};
    ASSERT_TRUE(sameIndexHit(index, from, Vec3{-from.x, y + 0.3f, -from.z}));
    ASSERT_TRUE(sameIndexHit(index, from * 0.02f + Vec3{0, 20, 0}, from * 0.02f));
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_TRUE(sameIndexHit(index, {nan, 1, 0}, {0, -1, 0}));
  EXPECT_TRUE(sameIndexHit(index, {0, 1, 0}, {inf, -1, 0}));
  EXPECT_TRUE(sameIndexHit(index, {0, 1, 0}, {0, 1, 0}));  // no length
  EXPECT_FALSE(index.raycast({0.05f, 30, 0.01f}, {0.05f, 0, 0.01f}, 0.0f, hit));

  index.clear();
  index.build();
  EXPECT_FALSE(index.raycast({0, 1, 0}, {0, -1, 0}, 1.0f, hit));
  EXPECT_EQ(index.gridInfo().bytes, 0u);
}

// The normal a hit reports is the face normal (e1 x e2) turned towards the segment's start and
// normalized, to the bit, from above and below, for triangles of every size and slant.
TEST(RayIndexGrid, HitNormalIsTheFaceNormalTurnedAndNormalized) {
  Random random(29);
  for (int k = 0; k < 400; ++k) {
    const float size = std::pow(10.0f, random.range(-1.0f, 2.5f));
    const Vec3 centre{random.range(-600.0f, 600.0f), random.range(-20.0f, 60.0f),
                      random.range(-600.0f, 600.0f)};
    Vec3 p[3];
    for (Vec3& c : p)
      c = centre +
          Vec3{random.range(-1.0f, 1.0f), random.range(-0.3f, 0.3f), random.range(-1.0f, 1.0f)} *
              size;
    StaticRayIndex index;
    const uint32_t corners[] = {0, 1, 2};
    index.addTriangles(p, 3, corners, 3, 0);
    index.build();
    const Vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
    const Vec3 n{e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x};
    const Vec3 inside = (p[0] + p[1] + p[2]) / 3.0f;
    for (const float side : {1.0f, -1.0f}) {
      const Vec3 from = inside + n.normalized() * (side * size), to = inside - (from - inside);
      StaticRayIndex::Hit hit;
      ASSERT_TRUE(index.raycast(from, to, 1.0f, hit)) << "triangle " << k;
      const Vec3 facing = Vec3::dot(n, from - p[0]) > 0.0f ? n : n * -1.0f;
      const Vec3 expect = facing.normalized();
      EXPECT_EQ(hit.normal, expect) << "triangle " << k << " side " << side;
    }
  }
}

}  // namespace
}  // namespace racer::test
