// Trigger and collision callbacks: once per pair, fast bodies, relative
// velocity, children of bodies, destruction and structural changes in callbacks.
#include "physics_fixture.h"
#include "platform/math/quat.h"
#include "platform/scene/game_object.h"

namespace racer::test {
namespace {

struct FastTriggerCase {
  const char* name;
  float speed;     // m/s along +x
  bool onChild;    // the sphere sits on a child of the body's object
  bool kinematic;  // the body is kinematic and moved by code
};

TEST_F(PhysicsTest, BodyThroughAThinTriggerEntersAndExitsOnce) {
  const FastTriggerCase cases[] = {
      {"slow", 5, false, false},           {"fast", 60, false, false},
      {"very fast", 200, false, false},    {"fast child collider", 60, true, false},
      {"fast kinematic", 60, false, true},
  };
  float z = -8;
  for (const FastTriggerCase& c : cases) {
    SCOPED_TRACE(c.name);
    z += 3;
    GameObject& gate = makeBox("Gate", {0, 3, z}, {0.5f, 2, 2});
    gate.getComponent<BoxCollider>()->isTrigger = true;
    PhysicsProbe& gateProbe = probe(gate);

    GameObject& ball = scene.createObject("Ball");
    ball.transform().setPosition({-6.6f, 3, z});  // at 60 m/s the steps land at x = -0.6 and +0.6
    RigidBody& rb = ball.addComponent<RigidBody>();
    rb.useGravity = false;
    rb.isKinematic = c.kinematic;
    GameObject& shape = c.onChild ? makeSphere("Shape", {-6.6f, 3, z}, 0.3f, 0, &ball) : ball;
    if (!c.onChild) ball.addComponent<SphereCollider>().radius = 0.3f;
    PhysicsProbe& ballProbe = probe(ball);
    simulate(0.02);
    rb.setVelocity({c.speed, 0, 0});

    for (int i = 0; i < 400 && ball.transform().position().x < 8; ++i) {
      if (c.kinematic) ball.transform().translate({c.speed * 0.02f, 0, 0}, Space::World);
      engine.step();
    }
    ASSERT_GE(ball.transform().position().x, 8.0f);
    EXPECT_EQ(gateProbe.triggerEnters, 1);
    EXPECT_EQ(gateProbe.triggerExits, 1);
    EXPECT_EQ(ballProbe.triggerEnters, 1) << "the body's object hears about its child's collider";
    EXPECT_EQ(ballProbe.triggerExits, 1);
    if (gateProbe.triggerEnters == 1 && ballProbe.triggerEnters == 1) {
      EXPECT_EQ(gateProbe.triggerOthers[0], shape.getComponent<Collider>());
      EXPECT_EQ(ballProbe.triggerOthers[0], gate.getComponent<Collider>());
    }
  }
}

// Gates standing at an angle, as checkpoints do on a bend: their world boxes are far bigger
// than they are, and balls that pass inside that box but beside the gate hear nothing.
struct AngledGateCase {
  const char* name;
  float yaw;     // of the gate (degrees)
  float speed;   // m/s
  bool across;   // through the gate along its normal, else parallel to it
  float offset;  // across: along the gate from its middle; parallel: from its plane (m)
  bool twin;     // a second ball 1.5 m further along the gate, reaching it in the same step
  int enters;    // per ball
};

TEST_F(PhysicsTest, AngledGatesReportTheBallsThatCrossThemAndNoneThatPassBeside) {
  const AngledGateCase cases[] = {
      {"slow, through the middle", 30, 5, true, 0, false, 1},
      {"fast, through the middle", 30, 60, true, 0, false, 1},
      {"very fast, near one end", -60, 200, true, 3.5f, false, 1},
      {"slow, near the other end", 45, 5, true, -3.5f, false, 1},
      {"slow pair into the same gate", -30, 5, true, -1, true, 1},
      {"fast pair into the same gate", 60, 60, true, -1, true, 1},
      {"slow, beside it within its box", 45, 5, false, 1, false, 0},
      {"fast, beside it within its box", 30, 60, false, -0.9f, false, 0},
      {"just past one end", 45, 60, true, 4.5f, false, 0},
      {"slow, grazing its face", 30, 5, false, 0.4f, false, 1},
      {"fast, grazing one end", -60, 60, true, 4.25f, false, 1},
  };
  float x = -60;
  for (const AngledGateCase& c : cases) {
    SCOPED_TRACE(c.name);
    x += 30;  // each case far from the others
    const Vec3 centre{x, 3, 0};
    const Quat yaw = Quat::angleAxis(c.yaw, Vec3::up());
    const Vec3 along = yaw * Vec3::right(), normal = yaw * Vec3::forward();
    GameObject& gate = makeBox("Gate", centre, {8, 2, 0.3f});
    gate.transform().setRotation(yaw);
    gate.getComponent<BoxCollider>()->isTrigger = true;
    PhysicsProbe& gateProbe = probe(gate);

    std::vector<GameObject*> balls;
    std::vector<PhysicsProbe*> ballProbes;
    for (int i = 0; i < (c.twin ? 2 : 1); ++i) {
      const Vec3 start = c.across ? centre + along * (c.offset + 1.5f * float(i)) - normal * 6.6f
                                  : centre + normal * c.offset - along * 7.0f;
      GameObject& ball = makeSphere("Ball", start, 0.3f, 1);
      body(ball).useGravity = false;
      balls.push_back(&ball);
      ballProbes.push_back(&probe(ball));
    }
    simulate(0.02);
    const Vec3 velocity = (c.across ? normal : along) * c.speed;
    for (GameObject* ball : balls) body(*ball).setVelocity(velocity);
    const float travel = 14.0f;
    for (int i = 0; i < 600 && float(i) * 0.02f * c.speed < travel; ++i) engine.step();

    EXPECT_EQ(gateProbe.triggerEnters, c.enters * int(balls.size()));
    EXPECT_EQ(gateProbe.triggerExits, c.enters * int(balls.size()));
    for (PhysicsProbe* p : ballProbes) {
      EXPECT_EQ(p->triggerEnters, c.enters);
      EXPECT_EQ(p->triggerExits, c.enters);
    }
    for (GameObject* ball : balls) scene.destroy(*ball);
    scene.destroy(gate);
    engine.step();
  }
}

TEST_F(PhysicsTest, RowsOfGatesAndBallsPairEachBallWithItsOwnGate) {
  // More gates and balls than fit in one group of four boxes: ball i crosses gate i only,
  // slow balls found touching it, fast ones by their sweep; the last ball has no gate.
  constexpr int kGates = 9, kBalls = 10;
  std::vector<PhysicsProbe*> gateProbes, ballProbes;
  std::vector<Collider*> gateColliders, ballColliders;
  for (int i = 0; i < kGates; ++i) {
    GameObject& gate = makeBox("Gate", {3.0f * float(i), 3, 0}, {2, 2, 0.3f});
    gate.getComponent<BoxCollider>()->isTrigger = true;
    gateProbes.push_back(&probe(gate));
    gateColliders.push_back(gate.getComponent<Collider>());
  }
  std::vector<GameObject*> balls;
  for (int i = 0; i < kBalls; ++i) {
    GameObject& ball = makeSphere("Ball", {3.0f * float(i), 3, -5.0f - 0.5f * float(i)}, 0.3f, 1);
    body(ball).useGravity = false;
    balls.push_back(&ball);
    ballProbes.push_back(&probe(ball));
    ballColliders.push_back(ball.getComponent<Collider>());
  }
  simulate(0.02);
  for (int i = 0; i < kBalls; ++i)
    body(*balls[size_t(i)]).setVelocity({0, 0, i % 2 ? 60.0f : 5.0f});
  simulate(3.0);
  for (int i = 0; i < kBalls; ++i) {
    SCOPED_TRACE("ball " + std::to_string(i));
    const PhysicsProbe& b = *ballProbes[size_t(i)];
    const int want = i < kGates ? 1 : 0;
    EXPECT_EQ(b.triggerEnters, want);
    EXPECT_EQ(b.triggerExits, want);
    if (want && b.triggerEnters == 1) {
      EXPECT_EQ(b.triggerOthers[0], gateColliders[size_t(i)]);
    }
    if (i >= kGates) continue;
    const PhysicsProbe& g = *gateProbes[size_t(i)];
    EXPECT_EQ(g.triggerEnters, 1);
    EXPECT_EQ(g.triggerExits, 1);
    if (g.triggerEnters == 1) {
      EXPECT_EQ(g.triggerOthers[0], ballColliders[size_t(i)]);
    }
  }
}

TEST_F(PhysicsTest, CollisionEntersOncePerPairWithTheImpactSpeedAndStaysWhileTouching) {
  const float drop = 1.25f;  // from the box's bottom to the floor (m)
  GameObject& box = makeBox("Box", {0, 0.5f + drop, 0}, {1, 1, 1}, 1);
  PhysicsProbe& boxProbe = probe(box);
  PhysicsProbe& floorProbe = probe(floor);
  simulate(2);

  const float impact = std::sqrt(2 * 9.81f * drop);
  EXPECT_EQ(boxProbe.collisionEnters, 1);
  EXPECT_EQ(floorProbe.collisionEnters, 1);
  EXPECT_GT(boxProbe.collisionStays, 50);
  EXPECT_EQ(floorProbe.collisionStays, boxProbe.collisionStays);

  // The box sees the floor coming up at it; the floor sees the box coming down.
  const Collision& seenByBox = boxProbe.firstEnter;
  EXPECT_EQ(&seenByBox.gameObject(), &floor);
  EXPECT_EQ(seenByBox.rigidbody, nullptr);
  EXPECT_NEAR(seenByBox.relativeVelocity.y, impact, 0.25f);
  EXPECT_NEAR(seenByBox.relativeVelocity.x, 0.0f, 0.05f);
  ASSERT_FALSE(seenByBox.contacts.empty());
  EXPECT_GT(seenByBox.contacts[0].normal.y, 0.99f) << "normals point from the other side to us";
  EXPECT_NEAR(seenByBox.contacts[0].point.y, 0.0f, 0.15f);

  const Collision& seenByFloor = floorProbe.firstEnter;
  EXPECT_EQ(seenByFloor.collider, box.getComponent<Collider>());
  EXPECT_EQ(seenByFloor.rigidbody, &body(box));
  EXPECT_NEAR(seenByFloor.relativeVelocity.y, -impact, 0.25f);
  ASSERT_FALSE(seenByFloor.contacts.empty());
  EXPECT_LT(seenByFloor.contacts[0].normal.y, -0.99f);

  // Lifted off, the pair stops staying; landing again is a new enter.
  box.transform().setPosition({0, 3, 0});
  simulate(0.1);
  const int stays = boxProbe.collisionStays;
  simulate(0.1);
  EXPECT_EQ(boxProbe.collisionStays, stays);
  simulate(2);
  EXPECT_EQ(boxProbe.collisionEnters, 2);
}

TEST_F(PhysicsTest, CollisionsOfChildCollidersReachTheBodysObject) {
  GameObject& car = scene.createObject("Car");
  car.transform().setPosition({0, 1, 0});
  car.addComponent<RigidBody>().mass = 100;
  GameObject& left = makeBox("Left", {-1, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, &car);
  GameObject& right = makeBox("Right", {1, 1, 0}, {0.5f, 0.5f, 0.5f}, 0, &car);
  PhysicsProbe& carProbe = probe(car);
  PhysicsProbe& leftProbe = probe(left);
  simulate(1.5);
  EXPECT_EQ(leftProbe.collisionEnters, 1);
  EXPECT_EQ(carProbe.collisionEnters, 2) << "one per collider pair: left-floor and right-floor";
  EXPECT_EQ(carProbe.firstEnter.collider, floor.getComponent<Collider>());
  EXPECT_NEAR(car.transform().position().y, 0.25f, 0.01f);
  (void)right;
}

TEST_F(PhysicsTest, TriggerOnABodyReportsOthersButNeverItsOwnBody) {
  GameObject& car = scene.createObject("Car");
  car.transform().setPosition({0, 0.5f, 0});
  car.addComponent<RigidBody>().mass = 100;
  makeBox("Chassis", {0, 0.5f, 0}, {2, 1, 4}, 0, &car);
  GameObject& sensor = makeBox("Sensor", {0, 0.5f, 0}, {3, 1.2f, 5}, 0,
                               &car);  // around the chassis and into the floor
  sensor.getComponent<BoxCollider>()->isTrigger = true;
  PhysicsProbe& sensorProbe = probe(sensor);
  GameObject& cone =
      makeBox("Cone", {0, 0.3f, 3.2f}, {0.3f, 0.6f, 0.3f});  // 0.55 m ahead of the sensor
  simulate(0.5);
  ASSERT_EQ(sensorProbe.triggerEnters, 1);
  EXPECT_EQ(&sensorProbe.triggerOthers[0]->gameObject(), &floor)
      << "its own chassis is not reported";
  // The sensor rides on the car: drive the car so that it reaches the cone.
  body(car).setVelocity({0, 0, 4});
  simulate(0.5);
  EXPECT_EQ(sensorProbe.triggerEnters, 2);
  EXPECT_EQ(&sensorProbe.triggerOthers.back()->gameObject(), &cone);
}

TEST_F(PhysicsTest, DestroyedBodyMidContactLeavesItsPartnersAlone) {
  GameObject& box = makeBox("Box", {0, 0.5f, 0}, {1, 1, 1}, 1);
  PhysicsProbe& floorProbe = probe(floor);
  GameObject& zone = makeBox("Zone", {5, 1, 0}, {3, 2, 3});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  PhysicsProbe& zoneProbe = probe(zone);
  GameObject& ball = makeSphere("Ball", {5, 1, 0}, 0.3f, 1);
  body(ball).useGravity = false;
  simulate(0.5);
  ASSERT_GT(floorProbe.collisionStays, 0);
  ASSERT_EQ(zoneProbe.triggerEnters, 1);

  scene.destroy(box);
  scene.destroy(ball);
  simulate(0.02);  // destroyed at the end of this frame
  const int stays = floorProbe.collisionStays;
  simulate(0.5);
  EXPECT_EQ(floorProbe.collisionStays, stays);
  EXPECT_EQ(zoneProbe.triggerExits, 0) << "no exit naming a destroyed collider";
  EXPECT_EQ(world().bodyCount(), 0u);
}

TEST_F(PhysicsTest, DeactivatedColliderGivesItsTriggerPartnerAnExit) {
  GameObject& zone = makeBox("Zone", {0, 1, 0}, {3, 2, 3});
  zone.getComponent<BoxCollider>()->isTrigger = true;
  PhysicsProbe& zoneProbe = probe(zone);
  GameObject& ball = makeSphere("Ball", {0, 1, 0}, 0.3f, 1);
  body(ball).useGravity = false;
  simulate(0.1);
  ASSERT_EQ(zoneProbe.triggerEnters, 1);
  ball.setActive(false);
  simulate(0.1);
  ASSERT_EQ(zoneProbe.triggerExits, 1);
  EXPECT_EQ(zoneProbe.exitOthers[0], ball.getComponent<Collider>());
  ball.setActive(true);
  simulate(0.1);
  EXPECT_EQ(zoneProbe.triggerEnters, 2);
}

TEST_F(PhysicsTest, CallbacksMayDestroyAndCreateBodies) {
  // A crate that breaks on impact: the callback destroys it and spawns two pieces.
  GameObject& crate = makeBox("Crate", {0, 3, 0}, {1, 1, 1}, 1);
  PhysicsProbe& crateProbe = probe(crate);
  std::vector<GameObject*> pieces;
  int breaks = 0;  // the probe goes with the crate
  crateProbe.whenCollisionEnters = [&](const Collision&) {
    ++breaks;
    scene.destroy(crate);
    for (float x : {-0.3f, 0.3f})
      pieces.push_back(&makeBox("Piece", {x, 1, 0}, {0.4f, 0.4f, 0.4f}, 0.5f));
    crate.setActive(false);  // leaves the world at once, inside the dispatch
  };
  PhysicsProbe& floorProbe = probe(floor);
  simulate(2);
  EXPECT_EQ(breaks, 1);
  ASSERT_EQ(pieces.size(), 2u);
  for (GameObject* p : pieces) EXPECT_NEAR(p->transform().position().y, 0.2f, 0.02f);
  EXPECT_EQ(floorProbe.collisionEnters, 3) << "crate, then each piece";
}

}  // namespace
}  // namespace racer::test
