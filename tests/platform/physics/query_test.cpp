// Queries and pushes: ray casts, sphere casts, sphere overlaps, explosions,
// and mesh colliders read from scene files.
#include <algorithm>
#include <functional>

#include "physics_fixture.h"
#include "platform/core/log.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/scene/game_object.h"

namespace racer::test {
namespace {

// Checks what the physics world answers to ray casts, sphere casts and sphere overlaps, and how
// explosion pushes act on bodies. Each test places simple shapes at known coordinates through the
// fixture, runs whole steps where bodies or settings need them, and compares the answers with
// distances worked out by hand from the box faces and sphere radii. Many scenes sit about 3 m up
// with gravity off, so that the fixture's floor stays out of the way and nothing drifts while
// steps run. Later tests feed in broken shapes and meshes and look at the log as well as the
// world.
bool contains(const std::vector<Collider*>& list, const GameObject& o) {
  return std::any_of(list.begin(), list.end(), [&](Collider* c) { return &c->gameObject() == &o; });
}

/// A car-like body: the root carries the RigidBody, the colliders are its children.
GameObject& makeCar(PhysicsTest& t, const Vec3& pos) {
  // The children get no mass, so makeBox gives them no RigidBody and their boxes belong to the
  // root's body. They are handed world positions, not offsets from the car. With pos at (0, 3, 0)
  // the chassis spans y 2.5 to 3.5 and z -2 to 2, and the cabin sits on it from y 3.5 to 4.1.
  GameObject& car = t.scene.createObject("Car");
  car.transform().setPosition(pos);
  car.addComponent<RigidBody>().useGravity = false;
  t.makeBox("Chassis", pos, {2, 1, 4}, 0, &car);
  t.makeBox("Cabin", pos + Vec3{0, 0.8f, -0.5f}, {1.2f, 0.6f, 2}, 0, &car);
  return car;
}

TEST_F(PhysicsTest, RaycastFindsTheFirstColliderWithinReach) {
  // The near face of this box is at x = 5 - 0.5 = 4.5, which is why a reach of 4.4 misses below
  // and 4.6 hits. The distance must come out in metres although the first direction has length 2.
  GameObject& near = makeBox("Near", {5, 3, 0}, {1, 1, 1});
  makeBox("Far", {10, 3, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 3, 0}, {2, 0, 0}, 100, hit)) << "direction need not be unit";
  EXPECT_EQ(&hit.collider->gameObject(), &near);
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.x, 4.5f, 1e-3f);
  EXPECT_NEAR(hit.point.y, 3.0f, 1e-3f);
  EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
  // makeBox adds no RigidBody without a mass, so a hit on such a box reports a null body.
  EXPECT_EQ(hit.rigidbody, nullptr);
  EXPECT_FALSE(world().raycast({0, 3, 0}, {1, 0, 0}, 4.4f, hit));
  EXPECT_TRUE(world().raycast({0, 3, 0}, {1, 0, 0}, 4.6f, hit));
  EXPECT_FALSE(world().raycast({0, 3, 0}, {0, 0, 0}, 100, hit)) << "no direction, no hit";
  EXPECT_FALSE(world().raycast({0, 3, 0}, {0, 1, 0}, 100, hit));
}

TEST_F(PhysicsTest, RaycastSkipsTheCastersOwnCompoundAndOptionallyTriggers) {
  GameObject& car = makeCar(*this, {0, 3, 0});
  RigidBody& rb = body(car);
  GameObject& wall = makeBox("Wall", {0, 3, 10}, {10, 5, 1});
  GameObject& gate = makeBox("Gate", {0, 3, 6}, {10, 5, 0.5f});
  gate.getComponent<BoxCollider>()->isTrigger = true;
  simulate(0.02);

  RaycastHit hit;
  // From outside, the car is hit and named as the body.
  ASSERT_TRUE(world().raycast({0, 3, -10}, {0, 0, 1}, 30, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
  EXPECT_EQ(hit.collider->gameObject().name(), "Chassis");
  // At y = 3 the ray passes below the cabin, so the first surface is the chassis's rear face at z
  // = -2.
  EXPECT_NEAR(hit.point.z, -2.0f, 1e-3f);
  // From inside the car, ignoring it: the trigger, or with triggers off the wall.
  ASSERT_TRUE(world().raycast({0, 3, 0}, {0, 0, 1}, 30, hit, &rb, true));
  EXPECT_EQ(&hit.collider->gameObject(), &gate);
  // The gate's near face is at 6 - 0.25 = 5.75 and the wall's at 10 - 0.5 = 9.5. Turning triggers
  // off must let the ray go on to the wall instead of ending it as a miss.
  ASSERT_TRUE(world().raycast({0, 3, 0}, {0, 0, 1}, 30, hit, &rb, false));
  EXPECT_EQ(&hit.collider->gameObject(), &wall);
  EXPECT_NEAR(hit.distance, 9.5f, 1e-3f);
  // Straight down from above the cabin through the whole car, ignoring it: the floor.
  ASSERT_TRUE(world().raycast({0, 6, -0.5f}, {0, -1, 0}, 30, hit, &rb));
  EXPECT_EQ(&hit.collider->gameObject(), &floor);
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, RaycastSkipsTriggersRidingOnTheCasterButNotOtherBodies) {
  GameObject& car = makeCar(*this, {0, 3, 0});
  RigidBody& rb = body(car);
  // Being a child of the car, the sensor belongs to the car's body even though it is a trigger
  // ahead of the chassis, spanning z 3 to 4. Casts that ignore the car must therefore pass it too.
  GameObject& sensor = makeBox("Sensor", {0, 3, 3.5f}, {2, 2, 1}, 0, &car);
  sensor.getComponent<BoxCollider>()->isTrigger = true;
  GameObject& other = makeCar(*this, {6, 3, 0});
  GameObject& gate = makeBox("Gate", {0, 3, 8}, {10, 5, 0.5f});
  gate.getComponent<BoxCollider>()->isTrigger = true;
  simulate(0.02);

  struct Case {
    const char* what;
    Vec3 from, dir;
    const RigidBody* ignore;
    const GameObject* expect;  // nullptr: nothing hit
  };
  // From x = 3 the car's side is at x = 1 and the other car's at x = 5, so each cast between them
  // has one car in its path. When that car is the one ignored, nothing lies behind it within the
  // 20 m reach and the cast must miss.
  const Case cases[] = {
      {"the car's own trigger, seen by others", {0, 3, 12}, {0, 0, -1}, nullptr, &gate},
      {"from the side onto the car's trigger", {3, 3, 3.5f}, {-1, 0, 0}, nullptr, &sensor},
      {"the same, cast by the car", {3, 3, 3.5f}, {-1, 0, 0}, &rb, nullptr},
      {"from inside the car past its trigger", {0, 3, 0}, {0, 0, 1}, &rb, &gate},
      {"the other car beside it", {0, 3, 0}, {1, 0, 0}, &rb, &other},
      {"between the cars, cast by the other", {3, 3, 0}, {-1, 0, 0}, &body(other), &car},
      {"between the cars, cast by the car", {3, 3, 0}, {1, 0, 0}, &rb, &other},
      {"between the cars, into the caster", {3, 3, 0}, {1, 0, 0}, &body(other), nullptr},
  };
  // The whole table runs with the ray index on and then off, since both paths must treat ignored
  // bodies alike. Settings are read back and changed in one field, which keeps the others as they
  // were.
  for (const bool indexed : {true, false}) {
    PhysicsWorld::Settings settings = world().settings();
    settings.rayIndex = indexed;
    world().setSettings(settings);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (indexed ? " (index)" : " (Bullet)"));
      RaycastHit hit;
      const bool found = world().raycast(c.from, c.dir, 20, hit, c.ignore, true);
      ASSERT_EQ(found, c.expect != nullptr);
      if (!found) continue;
      const GameObject* owner = hit.rigidbody ? &hit.rigidbody->gameObject() : nullptr;
      // A ray at a car hits a child such as the chassis, so the cars are recognised through the
      // hit body's object. The gate has no body, and the sensor's body is the car, so those two
      // are matched by the collider's own object.
      EXPECT_TRUE(&hit.collider->gameObject() == c.expect || owner == c.expect)
          << hit.collider->gameObject().name();
    }
  }
}

TEST_F(PhysicsTest, SphereCastTouchesTheFirstSurface) {
  makeBox("Wall", {0, 3, 10}, {10, 5, 1});
  RaycastHit hit;
  // The wall's face is at z = 9.5 and the radius is 0.5, so the centre travels 9.0 m while the
  // contact point lies on the face. Reach limits the centre's travel: 8.9 m is too short, although
  // the sphere's front would get to 9.4.
  ASSERT_TRUE(world().sphereCast({0, 3, 0}, 0.5f, {0, 0, 1}, 20, hit));
  EXPECT_NEAR(hit.distance, 9.0f, 0.02f)
      << "the sphere's centre stops one radius short of the face";
  EXPECT_NEAR(hit.point.z, 9.5f, 0.02f);
  EXPECT_NEAR(hit.normal.z, -1.0f, 1e-2f);
  EXPECT_FALSE(world().sphereCast({0, 3, 0}, 0.5f, {0, 0, 1}, 8.9f, hit));
}

TEST_F(PhysicsTest, OverlapSphereFindsEachTouchedColliderOnce) {
  const Vec3 c{0, 4, 0};
  GameObject& block = makeBox("Block", c, {1, 1, 1});
  GameObject& ball = makeSphere("Ball", c + Vec3{3, 0, 0}, 0.5f, 1);
  body(ball).useGravity = false;
  GameObject& zone = makeBox("Zone", c + Vec3{0, 0, 3}, {1, 1, 1});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  // The chassis comes to within 3.8 - 1 = 2.8 m of the centre, inside the 3 m radius. The cabin is
  // narrower and higher: its nearest point is 3.2 m across and 0.5 m up, about 3.24 m away.
  GameObject& car = makeCar(*this, c + Vec3{-3.8f, 0, 0});
  GameObject& far = makeBox("Far", c + Vec3{20, 0, 0}, {1, 1, 1});
  simulate(0.02);

  const std::vector<Collider*> solid = world().overlapSphere(c, 3.0f);
  EXPECT_TRUE(contains(solid, block));
  EXPECT_TRUE(contains(solid, ball));
  EXPECT_TRUE(contains(solid, car.transform().find("Chassis")->gameObject()));
  EXPECT_FALSE(contains(solid, car.transform().find("Cabin")->gameObject()))
      << "the cabin is out of reach";
  EXPECT_FALSE(contains(solid, zone));
  EXPECT_FALSE(contains(solid, far));
  EXPECT_FALSE(contains(solid, floor));
  // The size catches a collider listed twice, which the contains checks would let through. The
  // three are the block, the ball and the chassis.
  EXPECT_EQ(solid.size(), 3u);

  const std::vector<Collider*> all = world().overlapSphere(c, 3.0f, true);
  EXPECT_TRUE(contains(all, zone));
  EXPECT_EQ(all.size(), 4u);
  EXPECT_TRUE(world().overlapSphere({0, 10, 0}, 1.0f).empty());
}

struct ExplosionCase {
  const char* name;
  float distance;  // from the centre to the body's centre of mass (m)
  float upwards;   // upwardsModifier (m)
  float speed;     // expected speed after the push (m/s); 0 = untouched
};

// The impulse is force * (1 - distance / radius), and dividing by the mass gives the speed: at 5
// m, 100 * 0.5 / 2 = 25 m/s. In the lifted case the falloff still uses the real 5 m. Measured from
// the centre lowered by 3 m, the distance would be 5.83 m and the speed only about 20.8.
TEST_F(PhysicsTest, ExplosionPushFallsOffLinearlyToTheReach) {
  const float force = 100, radius = 10, mass = 2;
  const ExplosionCase cases[] = {
      {"close", 2, 0, force * (1 - 2 / radius) / mass},
      {"half way", 5, 0, force * (1 - 5 / radius) / mass},
      {"just inside", 9.9f, 0, force * (1 - 9.9f / radius) / mass},
      {"at the reach", 10, 0, 0},
      {"beyond", 12, 0, 0},
      {"lifted", 5, 3, force * (1 - 5 / radius) / mass},
  };
  float y = 3;
  for (const ExplosionCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every target gets a height of its own, with the explosion centre at the same height, so that
    // without a modifier the push is purely horizontal.
    y += 3;
    GameObject& target = makeSphere("Target", {c.distance, y, 0}, 0.5f, mass);
    RigidBody& rb = body(target);
    rb.useGravity = false;
    simulate(0.02);
    rb.addExplosionForce(force, {0, y, 0}, radius, c.upwards, ForceMode::Impulse);
    // Read straight after the impulse with no step in between, so the value is the push alone.
    const Vec3 v = rb.velocity();
    EXPECT_NEAR(v.length(), c.speed, 1e-3f);
    // An untouched body has zero velocity, so it has no direction to check and the ratio below
    // would divide by zero. For the lifted case that ratio is 3 / 5 = 0.6.
    if (c.speed > 0) {
      EXPECT_GT(v.x, 0.0f) << "pushed away from the centre";
      if (c.upwards > 0)
        EXPECT_NEAR(v.y / v.x, c.upwards / c.distance, 1e-3f) << "lowered centre lifts the push";
      else
        EXPECT_NEAR(v.y, 0.0f, 1e-4f);
    }
    scene.destroy(target);
  }
}

TEST_F(PhysicsTest, ExplosionPushGoesToTheBodyTheCallerChooses) {
  // The car's collider sits on a child without a body of its own: the overlap finds the child,
  // and the push goes to its attached body only when the caller passes that body.
  GameObject& car = makeCar(*this, {3, 3, 0});
  RigidBody& rb = body(car);
  GameObject& crate = makeSphere("Crate", {-3, 3, 0}, 0.5f, 1);
  body(crate).useGravity = false;
  simulate(0.02);

  const Vec3 center{0, 3, 0};
  const std::vector<Collider*> hits = world().overlapSphere(center, 5);
  auto chassis = std::find_if(hits.begin(), hits.end(),
                              [](Collider* c) { return c->gameObject().name() == "Chassis"; });
  ASSERT_NE(chassis, hits.end());
  // getComponent looks on the child itself and finds nothing; attachedRigidbody leads to the body
  // on the parent.
  EXPECT_EQ((*chassis)->getComponent<RigidBody>(), nullptr);
  EXPECT_EQ((*chassis)->attachedRigidbody(), &rb);

  body(crate).addExplosionForce(50, center, 5, 0, ForceMode::Impulse);
  EXPECT_EQ(rb.velocity(), Vec3::zero()) << "pushing one body leaves the others alone";
  (*chassis)->attachedRigidbody()->addExplosionForce(50, center, 5, 0, ForceMode::Impulse);
  const Vec3 once = rb.velocity();
  EXPECT_GT(once.x, 0.5f);

  // The world's helper pushes each body once, however many of its colliders are in reach.
  rb.setVelocity(Vec3::zero());
  // Both bodies must be back at rest, because an impulse adds to the velocity already there. No
  // step has run since the first pushes, so positions are unchanged and the car's result can be
  // compared with `once`.
  body(crate).setVelocity(Vec3::zero());
  // Chassis and cabin are both within 5 m but share one body; a push per collider would give about
  // twice `once`. The floor's top is also in reach, 3 m below, but it has no body and is not
  // counted, which leaves the car and the crate.
  EXPECT_EQ(world().applyExplosion(50, center, 5, 0, ForceMode::Impulse), 2);
  EXPECT_NEAR(rb.velocity().x, once.x, 1e-4f);
  EXPECT_LT(body(crate).velocity().x, 0.0f);
}

TEST_F(PhysicsTest, MeshColliderFromASceneFileCarriesABox) {
  // With the fixture's floor gone, the mesh is the only thing that can stop the box.
  floor.setActive(false);
  const nlohmann::json doc = nlohmann::json::parse(R"({"objects": [
    {"id": 1, "name": "Ground", "components": [{"type": "MeshCollider",
      "vertices": [[-10, 0, -10], [10, 0, -10], [10, 0, 10], [-10, 0, 10]],
      "indices": [0, 2, 1, 0, 3, 2]}]},
    {"id": 2, "name": "Box", "position": [0, 2, 0],
     "components": [{"type": "BoxCollider"}, {"type": "Rigidbody", "mass": 5}]},
    {"id": 3, "name": "Broken", "components": [{"type": "MeshCollider",
      "vertices": [[0, 0, 0]], "indices": [0, 0]}]}
  ]})");
  // Capturing must begin before the load, so that a report made while loading or in the first
  // steps is caught. The bad mesh does not make the load itself fail.
  LogCapture log;
  ASSERT_TRUE(scene.loadObjects(doc, "mesh.json").isOk());
  simulate(2);
  GameObject& box = *scene.find("Box");
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
  RaycastHit hit;
  // Cast 3 m to the side of the box, which reaches only 0.5 m from its centre, so that the ray
  // meets the mesh.
  ASSERT_TRUE(world().raycast({3, 5, 3}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.collider->gameObject().name(), "Ground");
  EXPECT_NEAR(hit.normal.y, 1.0f, 1e-3f);

  auto& broken = *scene.find("Broken")->getComponent<MeshCollider>();
  EXPECT_EQ(broken.bounds().size().x, 0.0f) << "left out of the world";
  EXPECT_TRUE(log.contains("Broken")) << "bad mesh data is reported";
  EXPECT_FALSE(broken.setMesh({{0, 0, 0}, {1, 0, 0}}, {0, 1, 2}).isOk())
      << "index past the vertices";
  EXPECT_TRUE(broken.setMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, 1, 2}).isOk());
  // A step runs between accepting the new mesh and reading its bounds. The triangle is 1 m wide in
  // x, so the size should then be near 1.
  simulate(0.02);
  EXPECT_GT(broken.bounds().size().x, 0.9f);
}

}  // namespace
}  // namespace racer::test

namespace racer::test {
namespace {

TEST_F(PhysicsTest, BadShapesAreReportedAndLeftOut) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> add;
  };
  const Case cases[] = {
      {"FlatBox",
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {0, 1, 1};
       }},
      {"NegativeBall", [](GameObject& o) { o.addComponent<SphereCollider>().radius = -1; }},
      {"SidewaysCapsule", [](GameObject& o) { o.addComponent<CapsuleCollider>().direction = 5; }},
      {"HalfTriangle",
       [](GameObject& o) {
         auto& m = o.addComponent<MeshCollider>();
         m.vertices = {{0, 0, 0}, {1, 0, 0}};
         m.indices = {0, 1};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LogCapture log;
    GameObject& o = scene.createObject(c.name);
    o.transform().setPosition({0, 5, 0});
    c.add(o);
    // Two steps, so that a warning repeated every step would leave two lines in the log. The
    // capture is made anew for each case and counts that case's lines alone.
    simulate(0.04);
    EXPECT_TRUE(log.contains(c.name)) << "the warning names the object";
    EXPECT_EQ(log.lines().size(), 1u) << "once, not every step";
    RaycastHit hit;
    // The ray passes through the object's position at y = 5. Reaching the floor shows that the bad
    // shape added nothing to hit.
    ASSERT_TRUE(world().raycast({0, 10, 0}, {0, -1, 0}, 20, hit));
    EXPECT_EQ(&hit.collider->gameObject(), &floor);
    scene.destroy(o);
    simulate(0.02);
  }
  // A body with a non-positive mass still simulates (with a tiny mass) and says so.
  LogCapture log;
  // Created with mass 1 because makeBox adds a RigidBody only for a positive mass; the zero is set
  // afterwards. Falling 1.5 m takes about 0.55 s, so one second is enough to land.
  GameObject& ghost = makeBox("Ghost", {3, 2, 0}, {1, 1, 1}, 1);
  body(ghost).mass = 0;
  simulate(1);
  EXPECT_TRUE(log.contains("Ghost"));
  EXPECT_NEAR(ghost.transform().position().y, 0.5f, 0.02f);
}

TEST_F(PhysicsTest, MeshColliderOnABodyCollidesAsItsHull) {
  GameObject& rock = scene.createObject("Rock");
  rock.transform().setPosition({0, 2, 0});
  auto& mesh = rock.addComponent<MeshCollider>();
  // A square pyramid, base 2 m wide at y = -0.5, apex at y = 1.
  ASSERT_TRUE(
      mesh.setMesh({{-1, -0.5f, -1}, {1, -0.5f, -1}, {1, -0.5f, 1}, {-1, -0.5f, 1}, {0, 1, 0}},
                   {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0})
          .isOk());
  rock.addComponent<RigidBody>().mass = 10;
  simulate(2.5);
  // The base is 0.5 m below the object's origin, so lying flat on the floor puts the origin at 0.5
  // and the apex at 0.5 + 1 = 1.5, where the ray from above should meet it.
  EXPECT_NEAR(rock.transform().position().y, 0.5f, 0.02f) << "resting on its base";
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.rigidbody, &body(rock));
  EXPECT_NEAR(hit.point.y, 1.5f, 0.05f);
}

TEST_F(PhysicsTest, GravityIsSettable) {
  EXPECT_EQ(world().gravity(), (Vec3{0, -9.81f, 0}));
  GameObject& box = makeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  // The box starts in its resting place, and the long run gives it time to fall asleep, so that
  // the gravity change is tested on a sleeping body.
  simulate(4);
  ASSERT_TRUE(body(box).isSleeping());
  world().setGravity({0, 9.81f, 0});  // wakes what sleeps
  simulate(0.5);
  // Half a second of upward gravity lifts the box by about 0.5 * 9.81 * 0.25 = 1.23 m, to roughly
  // y = 1.7. A box left asleep would still be at 0.5.
  EXPECT_GT(box.transform().position().y, 1.0f);
  EXPECT_NEAR(body(box).velocity().y, 9.81f * 0.5f, 0.1f);
}

}  // namespace
}  // namespace racer::test
