// Ray casts through the world's static triangle index give the same hits as
// Bullet's own ray test on a small fixture with the awkward cases. The index
// also follows static meshes that move or leave. Its grid gives exactly the
// hits of its hierarchy (same fraction, normal and triangle) on a mesh made of
// the awkward parts: shared edges and corners, walls, a crowded stack, a wide
// floor. (The same comparisons over the shipped tracks are among the track tests.)
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "physics_fixture.h"
#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_step_listener.h"
#include "platform/physics/static_ray_index.h"
#include "platform/scene/game_object.h"
#include "platform/startup/standard_engine.h"
#include "ray_index_support.h"

namespace racer::test {
namespace {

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
