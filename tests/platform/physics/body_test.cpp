// Rigid bodies: falling and resting, teleports, kinematic motion, force modes,
// mass properties of compounds, run-time edits, repeatability.
#include <cmath>
#include <functional>

#include "physics_fixture.h"
#include "platform/scene/game_object.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"

namespace racer::test {
namespace {

// The tests set up boxes, spheres and capsules in a scene, change them through component fields,
// transforms or forces, advance the engine in steps and compare the outcome with values worked out
// by hand. Positions and velocities are read back from the objects, while ray casts and collider
// bounds show separately where the physics world believes a shape to be. Many edits are followed
// by a step before the check, but a few tests query at once because the change must already show.
// Loops destroy their objects and step once more before the next case reuses the place. The
// expected speeds and distances are built on kDt, which the step listener test also checks against
// the dt it receives.
constexpr float kDt = 0.02f;

// The floor's top lies at y = 0, so a unit box at rest has its centre at half its height, 0.5. The
// early check rules out a box that was merely placed there, and the velocity and angle checks rule
// out one that still jitters or lies tilted.
TEST_F(PhysicsTest, DroppedBoxComesToRestOnTheFloor) {
  GameObject& box = makeBox("Box", {0, 2, 0}, {1, 1, 1}, 1);
  simulate(0.3);
  EXPECT_LT(box.transform().position().y, 1.9f) << "it falls";
  simulate(2.7);
  EXPECT_NEAR(box.transform().position().y, 0.5f, 0.01f);
  EXPECT_LT(body(box).velocity().length(), 0.02f);
  EXPECT_NEAR(Quat::angle(box.transform().rotation(), Quat::identity()), 0.0f, 0.5f);
}

// The move sets x back to 0 and one step follows it, so the kept velocity of 5 m/s must bring x to
// 5 * 0.02 = 0.1. An x of 0 would mean the teleport had wiped the velocity.
TEST_F(PhysicsTest, MovingAnObjectByCodeTeleportsItsBodyAndKeepsTheVelocity) {
  GameObject& car = makeBox("Car", {0, 5, 0}, {1, 1, 1}, 1);
  RigidBody& rb = body(car);
  rb.useGravity = false;
  simulate(kDt);
  rb.setVelocity({5, 0, 0});
  simulate(kDt);
  car.transform().setPosition({0, 10, 30});
  car.transform().setRotation(Quat::euler(0, 90, 0));
  simulate(kDt);
  EXPECT_NEAR(car.transform().position().x, 5 * kDt, 1e-3f);
  EXPECT_NEAR(car.transform().position().y, 10, 1e-3f);
  EXPECT_NEAR(car.transform().position().z, 30, 1e-3f);
  EXPECT_NEAR(Quat::angle(car.transform().rotation(), Quat::euler(0, 90, 0)), 0.0f, 0.1f);
  EXPECT_NEAR(rb.velocity().x, 5, 1e-3f);
  // And the collider went along: a ray down from above the new place hits the car.
  RaycastHit hit;
  // The ray tests the collider and not just the transform: it starts at y = 20 above the new
  // place, at x = 0.1 where the car has drifted to.
  ASSERT_TRUE(world().raycast({0.1f, 20, 30}, {0, -1, 0}, 50, hit));
  EXPECT_EQ(hit.rigidbody, &rb);
}

// The pusher covers 50 * 0.04 = 2 m and ends at x = 0 with its front face at 0.5. The crate's half
// width puts its centre at 1.0 or beyond, and the limit of 0.9 leaves a little slack for overlap.
TEST_F(PhysicsTest, KinematicBodyFollowsItsTransformAndPushesDynamicBodies) {
  GameObject& pusher = makeBox("Pusher", {-2, 0.5f, 0}, {1, 1, 1}, 1);
  body(pusher).isKinematic = true;
  GameObject& crate = makeBox("Crate", {0, 0.5f, 0}, {1, 1, 1}, 1);
  simulate(0.5);
  // The pusher moves a little before each single step, because its velocity is derived from the
  // distance covered per step: 0.04 m in 0.02 s is 2 m/s. One big move would give one huge
  // velocity instead.
  for (int i = 0; i < 50; ++i) {
    pusher.transform().translate({2 * kDt, 0, 0}, Space::World);
    engine.step();
  }
  EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-4f)
      << "kinematic bodies are not moved by physics";
  EXPECT_NEAR(body(pusher).velocity().x, 2.0f, 0.05f) << "its velocity comes from its motion";
  EXPECT_GT(crate.transform().position().x, 0.9f) << "the crate was pushed ahead";
}

struct ForceModeCase {
  ForceMode mode;
  float expectedSpeed;  // after one step, for 4 N (or equivalent) on 2 kg
};

// On 2 kg with an input of 4, the expected speeds are 0.04 for Force (divided by mass, times the
// step), 0.08 for Acceleration (times the step), 2 for Impulse (divided by mass) and 4 for
// VelocityChange (taken as it is).
TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
  const ForceModeCase cases[] = {
      {ForceMode::Force, 4.0f / 2.0f * kDt},
      {ForceMode::Acceleration, 4.0f * kDt},
      {ForceMode::Impulse, 4.0f / 2.0f},
      {ForceMode::VelocityChange, 4.0f},
  };
  for (const ForceModeCase& c : cases) {
    SCOPED_TRACE(int(c.mode));
    GameObject& o = makeBox("Puck", {0, 10, 0}, {1, 1, 1}, 2);
    RigidBody& rb = body(o);
    rb.useGravity = false;
    simulate(kDt);
    rb.addForce({4, 0, 0}, c.mode);
    simulate(kDt);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f);
    // A second step without a new force tells a one-off push from one that stays applied; a Force
    // left in place would double the speed to 0.08.
    simulate(kDt);
    EXPECT_NEAR(rb.velocity().x, c.expectedSpeed, 1e-4f) << "forces clear after the step";
    // The next case creates its puck at the same spot, so this one has to be gone from the world
    // first.
    scene.destroy(o);
    simulate(kDt);
  }
}

TEST_F(PhysicsTest, ForceAtPositionSpinsTheBodyOnlyOffTheCentreOfMass) {
  GameObject& o = makeBox("Plank", {0, 10, 0}, {2, 0.2f, 0.5f}, 1);
  RigidBody& rb = body(o);
  rb.useGravity = false;
  simulate(kDt);
  // No step runs between these calls and the checks, so an impulse has to show in the velocities
  // at once. Each one adds 10 / 1 kg = 10 m/s along z wherever it acts, which is why the speed
  // below is 20 after two.
  rb.addForceAtPosition({0, 0, 10}, rb.worldCenterOfMass(), ForceMode::Impulse);
  EXPECT_NEAR(rb.angularVelocity().length(), 0.0f, 1e-5f);
  rb.addForceAtPosition({0, 0, 10}, rb.worldCenterOfMass() + Vec3{1, 0, 0}, ForceMode::Impulse);
  // Torque r x F = (1,0,0) x (0,0,10) points along -y.
  EXPECT_LT(rb.angularVelocity().y, -1.0f);
  EXPECT_NEAR(rb.velocity().z, 20.0f, 1e-3f);
  // The material at the pushed end moves faster than at the other end.
  const Vec3 c = rb.worldCenterOfMass();
  // The spin about -y adds to the motion along +z at the +x end and takes from it at the -x end.
  EXPECT_GT(rb.getPointVelocity(c + Vec3{1, 0, 0}).z, rb.getPointVelocity(c - Vec3{1, 0, 0}).z);
}

// The solid box gives 4.25, 5 and 1.25 from the squares of its full edge lengths. The pair checks
// that mass is shared out over the child boxes and that each box's distance from the axis counts.
TEST_F(PhysicsTest, InertiaComesFromTheCompoundAboutTheCentreOfMass) {
  // One box: the textbook values, m/12 (b² + c²).
  GameObject& solid = makeBox("Solid", {0, 10, 0}, {2, 1, 4}, 3);
  // Two unit boxes on children at x = ±1, 1 kg each.
  GameObject& pair = scene.createObject("Pair");
  pair.transform().setPosition({10, 10, 0});
  pair.addComponent<RigidBody>().mass = 2;
  // The children get mass 0 and a parent, so they add shapes to the pair's body and its 2 kg is
  // split between them.
  makeBox("Left", {9, 10, 0}, {1, 1, 1}, 0, &pair);
  makeBox("Right", {11, 10, 0}, {1, 1, 1}, 0, &pair);
  simulate(kDt);

  const Vec3 i = body(solid).inertiaTensor();
  EXPECT_NEAR(i.x, 3.0f / 12 * (1 + 16), 1e-3f);
  EXPECT_NEAR(i.y, 3.0f / 12 * (4 + 16), 1e-3f);
  EXPECT_NEAR(i.z, 3.0f / 12 * (4 + 1), 1e-3f);

  // By the parallel axis rule a box adds mass times squared distance to its own 1/6. Both boxes
  // lie on the x axis, so x stays at 2/6, while y and z each gain 1 kg * 1² per box and come to
  // about 2.33.
  const float own = 1.0f / 6.0f;  // unit cube, 1 kg
  Vec3 p = body(pair).inertiaTensor();
  EXPECT_NEAR(p.x, 2 * own, 1e-3f);
  EXPECT_NEAR(p.y, 2 * (own + 1), 1e-3f);
  EXPECT_NEAR(p.z, 2 * (own + 1), 1e-3f);

  // Moving the centre of mass onto the right box: the left one is 2 m away.
  body(pair).centerOfMass = {1, 0, 0};
  simulate(kDt);
  p = body(pair).inertiaTensor();
  // About the new centre the right box has distance 0 and the left one 2 m, so y is 2/6 + 1 * 2² =
  // 4.33.
  EXPECT_NEAR(p.y, 2 * own + 4, 1e-3f);
  EXPECT_NEAR(body(pair).worldCenterOfMass().x, 11.0f, 1e-3f);
  EXPECT_NEAR(pair.transform().position().x, 10.0f, 1e-3f) << "the object stays where it was";
}

TEST_F(PhysicsTest, CentreOfMassDecidesWhichWayABalancedPlankTips) {
  // A plank lying across a narrow post balances with the centre of mass over the post and
  // tips towards the side the centre of mass was moved to.
  makeBox("Post", {0, 1, 0}, {0.2f, 2, 1});
  for (float comX : {0.0f, 1.5f, -1.5f}) {
    SCOPED_TRACE(comX);
    // The post's top is at y = 2 and the plank is 0.2 thick, so a centre at 2.11 starts it 1 cm
    // above the post.
    GameObject& plank = makeBox("Plank", {0, 2.11f, 0}, {4, 0.2f, 0.5f}, 1);
    // The post reaches only 0.1 m to either side, so a centre of mass at 1.5 m lies far outside
    // the support.
    body(plank).centerOfMass = {comX, 0, 0};
    simulate(1.5);
    // This is the sine of the tilt, so the limit of 0.3 means an angle of about 17 degrees.
    const float dip = plank.transform().right().y;  // < 0: the +x end went down
    if (comX == 0.0f)
      EXPECT_NEAR(dip, 0.0f, 0.02f);
    else if (comX > 0)
      EXPECT_LT(dip, -0.3f);
    else
      EXPECT_GT(dip, 0.3f);
    scene.destroy(plank);
    simulate(0.02);
  }
}

// The body exists and has been stepped before the wing is added, so the new child has to join a
// compound already in use.
TEST_F(PhysicsTest, CollidersAddedAtRunTimeRebuildTheBody) {
  GameObject& car = scene.createObject("Car");
  car.transform().setPosition({0, 5, 0});
  RigidBody& rb = car.addComponent<RigidBody>();
  rb.useGravity = false;
  makeBox("Chassis", {0, 5, 0}, {2, 1, 4}, 0, &car);
  simulate(kDt);
  const Vec3 before = rb.inertiaTensor();
  RaycastHit hit;
  // The chassis spans x from -1 to 1, so the place at x = 3 is empty until the wing comes.
  EXPECT_FALSE(world().raycast({3, 5, 0}, {0, -1, 0}, 2, hit));

  GameObject& wing = makeBox("Wing", {3, 5, 0}, {2, 0.1f, 1}, 0, &car);
  simulate(kDt);
  // The wing sits 3 m out from the car's origin, so even its small share of the mass raises the
  // inertia about y.
  EXPECT_GT(rb.inertiaTensor().y, before.y + 0.1f);
  ASSERT_TRUE(world().raycast({3, 7, 0}, {0, -1, 0}, 5, hit));
  EXPECT_EQ(hit.collider, wing.getComponent<Collider>());
  EXPECT_EQ(hit.rigidbody, &rb);

  // Editing a field of a static collider reshapes it at the next step.
  BoxCollider& f = *floor.getComponent<BoxCollider>();
  f.size = {20, 3, 20};
  f.center = {0, 1, 0};
  simulate(kDt);
  ASSERT_TRUE(world().raycast({-8, 3, -8}, {0, -1, 0}, 10, hit));
  // The floor object's own height of -0.5, the collider centre of 1 and half the new height of 3
  // put the top at y = 2.
  EXPECT_NEAR(hit.point.y, -0.5f + 1 + 1.5f, 1e-3f);
}

// At 100 m/s the pellet moves 2 m per step, from -5 to -3, -1 and then 1. No step ends inside the
// 0.1 m wall at x = 0, so only a check along the path can find it. Without one, ten steps carry
// the pellet to about x = 15.
TEST_F(PhysicsTest, ContinuousCollisionStopsFastBodiesAtThinWalls) {
  for (bool ccd : {false, true}) {
    SCOPED_TRACE(ccd);
    GameObject& wall = makeBox("Wall", {0, 3, 0}, {0.1f, 4, 4});
    GameObject& pellet = makeSphere("Pellet", {-5, 3, 0}, 0.1f, 0.1f);
    RigidBody& rb = body(pellet);
    rb.useGravity = false;
    rb.continuousCollision = ccd;
    simulate(kDt);
    rb.setVelocity({100, 0, 0});
    simulate(0.2);
    if (ccd)
      EXPECT_LT(pellet.transform().position().x, 0.0f) << "stopped on the near side";
    else
      EXPECT_GT(pellet.transform().position().x, 5.0f) << "without it the pellet tunnels";
    scene.destroy(wall);
    scene.destroy(pellet);
    simulate(kDt);
  }
}

// No step runs between setActive and the next ray, so queries have to see the change straight
// away.
TEST_F(PhysicsTest, DeactivatedObjectsLeaveTheWorldAndComeBack) {
  GameObject& crate = makeBox("Crate", {5, 0.5f, 0}, {1, 1, 1});
  RaycastHit hit;
  ASSERT_TRUE(world().raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &crate);
  crate.setActive(false);
  ASSERT_TRUE(world().raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &floor);
  crate.setActive(true);
  ASSERT_TRUE(world().raycast({5, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(&hit.collider->gameObject(), &crate);
}

// The crate starts exactly on the shelf, whose top is at 2.1. A body left asleep would hang at y =
// 2.6 once the shelf is gone, since a sleeping body is not moved.
TEST_F(PhysicsTest, SleepingBodiesWakeWhenTheirSupportGoes) {
  GameObject& shelf = makeBox("Shelf", {0, 2, 0}, {2, 0.2f, 2});
  GameObject& crate = makeBox("Crate", {0, 2.6f, 0}, {1, 1, 1}, 1);
  GameObject& car = makeBox("Car", {5, 0.5f, 0}, {1, 1, 1}, 1);
  // The car rests as quietly as the crate, so only this flag can account for it being awake after
  // 4 s.
  body(car).canSleep = false;
  simulate(4);
  ASSERT_TRUE(body(crate).isSleeping());
  EXPECT_FALSE(body(car).isSleeping());
  shelf.setActive(false);
  simulate(0.5);
  EXPECT_LT(crate.transform().position().y, 2.0f);
  simulate(2);
  EXPECT_NEAR(crate.transform().position().y, 0.5f, 0.01f);
}

struct ShapeCase {
  const char* name;
  std::function<void(GameObject&)> add;
  Vec3 scale;
  Vec3 halfExtents;  // expected half size along x, y, z (m)
};

// Each shape is hit along all three axes, and the distance from its centre to the hit point must
// be the expected half size. The rays follow creation without a step, so a new collider must be
// found at once.
TEST_F(PhysicsTest, ShapesHaveTheirAuthoredAndScaledExtents) {
  const ShapeCase cases[] = {
      {"box",
       [](GameObject& o) {
         o.addComponent<BoxCollider>().size = {1, 2, 3};
       },
       {1, 1, 1},
       {0.5f, 1, 1.5f}},
      {"scaled box", [](GameObject& o) { o.addComponent<BoxCollider>(); }, {4, 2, 1}, {2, 1, 0.5f}},
      {"sphere",
       [](GameObject& o) { o.addComponent<SphereCollider>().radius = 0.7f; },
       {1, 1, 1},
       {0.7f, 0.7f, 0.7f}},
      {"sphere, largest scale wins",
       [](GameObject& o) { o.addComponent<SphereCollider>(); },
       {1, 3, 1},
       {1.5f, 1.5f, 1.5f}},
      {"capsule along y",
       [](GameObject& o) { o.addComponent<CapsuleCollider>().height = 3; },
       {1, 1, 1},
       {0.5f, 1.5f, 0.5f}},
      {"capsule along x",
       [](GameObject& o) {
         auto& c = o.addComponent<CapsuleCollider>();
         c.height = 3;
         c.direction = 0;
       },
       {1, 1, 1},
       {1.5f, 0.5f, 0.5f}},
      {"capsule along z, scaled",
       [](GameObject& o) {
         // The expected half length of 2 is the default half height of 1 times the z scale of 2.
         // The radius of 0.5 takes the larger of the two scales across the axis, 2 and not 1, and
         // becomes 1.
         auto& c = o.addComponent<CapsuleCollider>();
         c.direction = 2;
       },
       {2, 1, 2},
       {1, 1, 2}},
      {"capsule shorter than its caps",
       [](GameObject& o) { o.addComponent<CapsuleCollider>().height = 0.2f; },
       {1, 1, 1},
       {0.5f, 0.5f, 0.5f}},
      {"offset centre",
       [](GameObject& o) {
         o.addComponent<BoxCollider>().center = {0, 1, 0};
       },
       {1, 1, 1},
       {0.5f, 0.5f, 0.5f}},
  };
  const Vec3 at{0, 10, 0};
  for (const ShapeCase& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = scene.createObject(c.name);
    o.transform().setPosition(at);
    o.transform().setLocalScale(c.scale);
    c.add(o);
    // The collider's centre is in the object's own space, so it is scaled first; the object is not
    // turned, so no rotation is needed.
    const Vec3 centre = at + Vec3::scale(c.scale, o.getComponent<Collider>()->center);
    RaycastHit hit;
    for (int axis = 0; axis < 3; ++axis) {
      Vec3 dir;
      // Only one component is set; the others have to start at zero for the ray to run along the
      // axis.
      dir[axis] = -1;
      // The ray comes from 20 m out on the positive side, so it meets the positive face and the
      // difference below is positive.
      ASSERT_TRUE(world().raycast(centre - dir * 20, dir, 40, hit)) << "axis " << axis;
      EXPECT_NEAR(hit.point[axis] - centre[axis], c.halfExtents[axis], 2e-3f) << "axis " << axis;
    }
    scene.destroy(o);
    simulate(kDt);
  }
}

// The third listener removes itself from inside its own callback, so the list must stand being
// changed while it is walked, and the first two must still run on the next step.
TEST_F(PhysicsTest, StepListenersRunInOrderBeforeEachStep) {
  struct Recorder : PhysicsStepListener {
    std::vector<int>* log;
    int id;
    RigidBody* push = nullptr;
    PhysicsWorld* removeSelfFrom = nullptr;
    void prePhysicsStep(float dt) override {
      EXPECT_FLOAT_EQ(dt, kDt);
      log->push_back(id);
      // 10 N on 2 kg for one step gives 0.1 m/s. Seeing it after that same step proves that
      // listeners run before forces are applied.
      if (push) push->addForce({10, 0, 0});
      if (removeSelfFrom) removeSelfFrom->removeStepListener(this);
    }
  };
  GameObject& puck = makeBox("Puck", {0, 10, 0}, {1, 1, 1}, 2);
  body(puck).useGravity = false;
  std::vector<int> log;
  Recorder first, second, third;
  first.log = second.log = third.log = &log;
  first.id = 1;
  second.id = 2;
  third.id = 3;
  second.push = &body(puck);
  third.removeSelfFrom = &world();
  world().addStepListener(&first);
  world().addStepListener(&second);
  world().addStepListener(&third);
  world().addStepListener(&first);  // once only
  simulate(kDt);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3}));
  EXPECT_NEAR(body(puck).velocity().x, 10.0f / 2 * kDt, 1e-5f) << "its force acted in that step";
  simulate(kDt);
  EXPECT_EQ(log, (std::vector<int>{1, 2, 3, 1, 2}));
  // The recorders are locals that the world knows by pointer, so they are taken out before they go
  // out of scope. The log staying at five entries shows that removal works.
  world().removeStepListener(&first);
  world().removeStepListener(&second);
  simulate(kDt);
  EXPECT_EQ(log.size(), 5u);
}

// Same inputs, same results: two engines run the same pile of boxes in turn.
std::vector<float> runPile() {
  registerTestTypes();
  Engine::Config config;
  config.inMemoryStore = true;
  StandardEngine e(config);
  Scene& s = e.newScene("Pile");
  // A mass of 0 leaves out the RigidBody and makes a fixed shape. The rotation comes from the
  // position, so the ground is turned as well: at y = -0.5 it gets -6.5 degrees about z, and the
  // pile lies on a slope.
  auto add = [&](const Vec3& pos, const Vec3& size, float mass) {
    GameObject& o = s.createObject("Box");
    o.transform().setPosition(pos);
    o.transform().setRotation(Quat::euler(pos.x * 7, pos.z * 11, pos.y * 13));
    o.addComponent<BoxCollider>().size = size;
    if (mass > 0) o.addComponent<RigidBody>().mass = mass;
    return &o;
  };
  add({0, -0.5f, 0}, {20, 1, 20}, 0);
  std::vector<GameObject*> boxes;
  // The sideways offsets repeat every three and two boxes and the masses grow from 1 to 4.5, so
  // the pile is uneven and runs through many contacts.
  for (int i = 0; i < 8; ++i)
    boxes.push_back(add({0.3f * float(i % 3), 1.0f + 1.1f * float(i), 0.2f * float(i % 2)},
                        {1, 0.8f, 1.2f}, 1 + 0.5f * float(i)));
  for (int i = 0; i < 150; ++i) e.step();
  std::vector<float> out;
  for (GameObject* b : boxes) {
    const Vec3 p = b->transform().position();
    const Quat q = b->transform().rotation();
    out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
  }
  return out;
}

// The values are compared exactly, without a tolerance, because small differences grow from
// contact to contact. The sizes are checked first, as the loop indexes both lists.
TEST(PhysicsDeterminism, SameInputsGiveTheSameResults) {
  const std::vector<float> first = runPile();
  const std::vector<float> second = runPile();
  ASSERT_EQ(first.size(), second.size());
  for (size_t i = 0; i < first.size(); ++i) EXPECT_EQ(first[i], second[i]) << "value " << i;
}

TEST_F(PhysicsTest, MovingBodyFollowsScaleChangesOfItsOwnCollider) {
  // A falling box changes its transform every step; a scale or centre edit on top of that
  // still reshapes it, also when only the sign of the scale changes.
  GameObject& box = makeBox("Crate", {0, 30, 0}, {1, 1, 1}, 1);
  BoxCollider& c = *box.getComponent<BoxCollider>();
  c.center = {1, 0, 0};
  simulate(0.1);
  RaycastHit hit;
  struct Step {
    const char* name;
    Vec3 scale;
  };
  for (const Step& st : {Step{"grown", {3, 3, 3}}, Step{"mirrored", {-3, 3, 3}}}) {
    SCOPED_TRACE(st.name);
    box.transform().setLocalScale(st.scale);
    simulate(kDt);
    simulate(kDt);  // moved by its fall again since the edit
    const Vec3 p = box.transform().position();
    // With the centre at 1 on x, the grown box lies 3 m to one side of the object and the mirrored
    // one 3 m to the other. Its half width is 1.5, so a ray through the opposite offset misses
    // unless the old shape is still there.
    const Vec3 offset = box.transform().rotation() * Vec3::scale(st.scale, c.center);
    ASSERT_TRUE(world().raycast(p + offset + Vec3{0, 0, -10}, {0, 0, 1}, 20, hit));
    EXPECT_EQ(hit.collider, &c);
    EXPECT_NEAR(hit.point.z, p.z - 1.5f, 0.02f);
    EXPECT_FALSE(world().raycast(p - offset + Vec3{0, 0, -10}, {0, 0, 1}, 20, hit))
        << "the other side of the object is empty";
  }
}

TEST_F(PhysicsTest, ChildColliderOfAFallingBodyFollowsEditsOfItsPlaceInTheBody) {
  // The body's object moves every step, which changes the child's transform version too;
  // an edit of the child's own pose, of its scale or of the body object's scale made on top
  // of that still moves the box within the body.
  struct Edit {
    const char* name;
    std::function<void(GameObject& car, GameObject& chassis)> apply;
  };
  // The first entry changes nothing and shows that the fall alone keeps the collider in place. The
  // others each alter a different input to the box's pose or size within the body.
  const Edit edits[] = {
      {"nothing", [](GameObject&, GameObject&) {}},
      {"moved in the car",
       [](GameObject&, GameObject& chassis) {
         chassis.transform().setLocalPosition({2, 0.5f, 0});
       }},
      {"turned in the car",
       [](GameObject&, GameObject& chassis) {
         chassis.transform().setLocalRotation(Quat::angleAxis(90.0f, Vec3::up()));
       }},
      {"grown",
       [](GameObject&, GameObject& chassis) {
         chassis.transform().setLocalScale({2, 1, 1});
       }},
      {"car grown",
       [](GameObject& car, GameObject&) {
         car.transform().setLocalScale({1, 3, 1});
       }},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.name);
    GameObject& car = scene.createObject(std::string("Car ") + e.name);
    car.transform().setPosition({0, 40, 0});
    car.addComponent<RigidBody>().mass = 10;
    GameObject& chassis = makeBox("Chassis", {0, 40.5f, 0}, {1, 1, 4}, 0, &car);
    const BoxCollider& box = *chassis.getComponent<BoxCollider>();
    simulate(0.1);  // falling: the car's object is written back every step
    e.apply(car, chassis);
    simulate(kDt);
    simulate(kDt);
    const Transform& t = chassis.transform();
    const Vec3 half = Vec3::scale(t.lossyScale(), Vec3{0.5f, 0.5f, 2.0f});
    Vec3 reach;  // half extents of the turned box along the world axes
    for (int a = 0; a < 3; ++a) {
      Vec3 axis;
      axis[a] = 1;
      // This gives the world axis in the box's own frame. For the turned chassis, world x runs
      // along the box's long z side, so the reach along x is 2 and along z 0.5.
      const Vec3 local = t.inverseTransformDirection(axis);
      reach[a] =
          std::fabs(local.x) * half.x + std::fabs(local.y) * half.y + std::fabs(local.z) * half.z;
    }
    const Bounds b = box.bounds();
    const Vec3 centre = t.position();
    for (int a = 0; a < 3; ++a) {
      EXPECT_NEAR(b.center()[a], centre[a], 1e-3f) << "axis " << a;
      EXPECT_NEAR(b.extents()[a], reach[a], 1e-3f) << "axis " << a;
    }
    scene.destroy(car);
    simulate(kDt);
  }
}

// The second body has no collider of its own until the chassis arrives, so a hit on it can only
// come from the moved box.
TEST_F(PhysicsTest, ChildColliderMovedToAnotherBodyRidesOnIt) {
  GameObject& first = scene.createObject("First");
  first.transform().setPosition({-5, 40, 0});
  first.addComponent<RigidBody>().mass = 10;
  GameObject& second = scene.createObject("Second");
  second.transform().setPosition({5, 20, 0});
  second.addComponent<RigidBody>().mass = 10;
  GameObject& chassis = makeBox("Chassis", {-5, 40, 0}, {1, 1, 1}, 0, &first);
  simulate(0.1);
  // The chassis sat at the first body's origin, so keeping its local pose puts it at the second's
  // origin, which is what the bounds are compared with.
  chassis.transform().setParent(&second.transform(), false);  // same local pose, other body
  simulate(kDt);
  simulate(kDt);
  const Bounds b = chassis.getComponent<BoxCollider>()->bounds();
  EXPECT_NEAR(b.center().x, second.transform().position().x, 1e-3f);
  EXPECT_NEAR(b.center().y, second.transform().position().y, 1e-3f);
  RaycastHit hit;
  ASSERT_TRUE(world().raycast(second.transform().position() + Vec3{0, 5, 0}, {0, -1, 0}, 10, hit));
  EXPECT_EQ(hit.rigidbody, &body(second));
}

TEST_F(PhysicsTest, StepListenersRayCastAtBodiesWhereCodeJustPutThem) {
  // Rays cast during the step see an object teleported by code before it, both the first
  // time and when it is teleported again on the next step.
  GameObject& target = makeBox("Target", {0, 5, 0}, {1, 1, 1}, 1);
  body(target).useGravity = false;
  struct Caster : PhysicsStepListener {
    PhysicsWorld* world = nullptr;
    Vec3 origin;
    bool hit = false;
    void prePhysicsStep(float) override {
      RaycastHit h;
      // The ray starts 2 m above the target place and is 3 m long, so it meets the box's top after
      // 1.5 m. It sees the new place only if moved transforms reach the physics world before the
      // listeners are called.
      hit = world->raycast(origin, {0, -1, 0}, 3, h);
    }
  } caster;
  caster.world = &world();
  world().addStepListener(&caster);
  simulate(kDt);
  for (const Vec3& to : {Vec3{8, 5, 8}, Vec3{-8, 5, 3}}) {
    caster.origin = to + Vec3{0, 2, 0};
    // This step runs with the ray already aimed at the new place but the target still at the old
    // one, so the later hit can only come from the move.
    simulate(kDt);
    EXPECT_FALSE(caster.hit) << "nothing there before the move";
    RaycastHit between;  // a ray between steps, as the drive code casts them
    EXPECT_FALSE(world().raycast(caster.origin, {0, -1, 0}, 3, between));
    target.transform().setPosition(to);
    simulate(kDt);
    EXPECT_TRUE(caster.hit) << "moved under the ray by code";
  }
  world().removeStepListener(&caster);
}

}  // namespace
}  // namespace racer::test
