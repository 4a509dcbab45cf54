// The reference car on its four WheelColliders, in a real scene and physics
// world: resting, driving, braking, steering, slopes, abuse, poses, air time.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>
#include <vector>

#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/reference_car.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/vehicle_wheels.h"
#include "platform/physics/wheel_collider.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

bool finite(const Vec3& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool finite(const Quat& q) {
  return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}
Vec3 flat(const Vec3& v) {
  return {v.x, 0.0f, v.z};
}

struct WheelCarTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene* scene = &engine.newScene("Wheel test");
  GameObject* car = nullptr;
  RigidBody* body = nullptr;
  std::array<WheelCollider*, 4> wheels{};

  // Replaces the scene by an empty one (table cases start afresh).
  void freshScene(const std::string& name) {
    scene = &engine.newScene(name);
    car = nullptr;
  }
  void simulate(double seconds) {
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
  void addCar(const Vec3& position, const Quat& rotation = Quat::identity()) {
    car = &buildReferenceCar(*scene, position, rotation);
    body = car->getComponent<RigidBody>();
    wheels = ReferenceCar::wheels(*car);
    for (WheelCollider* w : wheels) ASSERT_NE(w, nullptr);
  }
  // On the flat floor, settled.
  void addParkedCar(const Quat& rotation = Quat::identity()) {
    buildFlatFloor(*scene);
    addCar({0.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f}, rotation);
    simulate(2.0);
  }
  void setInputs(float motor, float brake, float steer) {
    for (WheelCollider* w : wheels) {
      w->motorTorque = motor;
      w->brakeTorque = brake;
    }
    wheels[0]->steerAngle = wheels[1]->steerAngle = steer;
  }
  // Rolls the parked car up to `speed` along its forward, wheels turning with the ground.
  void rollAt(float speed) {
    body->setVelocity(car->transform().forward() * speed);
    simulate(0.3);
  }
  float forwardSpeed() const { return Vec3::dot(body->velocity(), car->transform().forward()); }
  // Degrees, + = turned right (clockwise from above).
  float heading() const {
    const Vec3 f = car->transform().forward();
    return std::atan2(f.x, f.z) * mathf::kRad2Deg;
  }
  ::testing::AssertionResult carIsFinite() const {
    const Transform& t = car->transform();
    if (!finite(t.position()) || !finite(t.rotation()) || !finite(body->velocity()) ||
        !finite(body->angularVelocity()))
      return ::testing::AssertionFailure() << "car pose or velocity is not finite";
    for (WheelCollider* w : wheels) {
      Vec3 p;
      Quat q;
      w->getWorldPose(p, q);
      WheelHit hit;
      w->getGroundHit(hit);
      if (!std::isfinite(w->rpm()) || !finite(p) || !finite(q) || !std::isfinite(hit.force) ||
          !std::isfinite(hit.forwardSlip) || !std::isfinite(hit.sidewaysSlip) ||
          !std::isfinite(w->suspensionCompression()))
        return ::testing::AssertionFailure() << w->gameObject().name() << " is not finite";
    }
    return ::testing::AssertionSuccess();
  }
};

TEST_F(WheelCarTest, RestsOnItsWheelsWithoutCreeping) {
  addParkedCar();
  for (WheelCollider* w : wheels) {
    EXPECT_TRUE(w->isGrounded()) << w->gameObject().name();
    // The spring preload rests the car mid-travel.
    EXPECT_NEAR(w->suspensionCompression(), 0.1f, 0.02f) << w->gameObject().name();
    EXPECT_NEAR(w->sprungMass(), ReferenceCar::kMass / 4.0f, 1.0f);
  }
  EXPECT_NEAR(car->transform().position().y, ReferenceCar::kRideHeight, 0.03f);
  const Vec3 start = car->transform().position();
  simulate(10.0);
  EXPECT_LT(Vec3::distance(car->transform().position(), start), 0.01f);
  EXPECT_LT(body->velocity().length(), 0.01f);
}

TEST_F(WheelCarTest, AcceleratesForwardWithWheelspinAtLaunch) {
  addParkedCar(Quat::euler(0.0f, 30.0f, 0.0f));
  const Vec3 start = car->transform().position();
  setInputs(1500.0f, 0.0f, 0.0f);  // more than the tyres can put down
  simulate(0.1);
  for (WheelCollider* w : wheels) {
    WheelHit hit;
    ASSERT_TRUE(w->getGroundHit(hit));
    EXPECT_GT(hit.forwardSlip, 0.0f) << w->gameObject().name();
    EXPECT_GT(w->rpm(), 0.0f);
  }
  simulate(3.0);
  EXPECT_GT(forwardSpeed(), 8.0f);
  const Vec3 moved = flat(car->transform().position() - start);
  EXPECT_GT(Vec3::dot(moved, car->transform().forward()), 10.0f);
  EXPECT_NEAR(heading(), 30.0f, 2.0f) << "straight-line launch must stay straight";
  EXPECT_TRUE(carIsFinite());
}

TEST_F(WheelCarTest, BrakesToAStopFromSpeed) {
  struct Case {
    const char* name;
    float brake;
    float maxDistance;  // m
  };
  const Case cases[] = {{"firm", 1000.0f, 25.0f}, {"locked", FLT_MAX, 40.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshScene(c.name);
    addParkedCar();
    rollAt(15.0f);
    ASSERT_GT(forwardSpeed(), 14.0f);
    const Vec3 start = car->transform().position();
    setInputs(0.0f, c.brake, 0.0f);
    float previous = forwardSpeed(), worst = 0.0f;
    for (int i = 0; i < 250; ++i) {
      simulate(0.02);
      const float v = forwardSpeed();
      worst = std::max(worst, (previous - v) / 0.02f);
      previous = v;
      ASSERT_TRUE(carIsFinite());
    }
    EXPECT_LT(body->velocity().length(), 0.05f);
    EXPECT_LT(Vec3::distance(car->transform().position(), start), c.maxDistance);
    // No jolt when the brake bites: never more than about the tyres' grip.
    EXPECT_LT(worst, 1.3f * 9.81f);
    if (c.brake == FLT_MAX) {
      for (WheelCollider* w : wheels) EXPECT_EQ(w->rpm(), 0.0f);
    }
  }
}

TEST_F(WheelCarTest, PositiveSteerTurnsRight) {
  addParkedCar();
  rollAt(10.0f);
  const Vec3 start = car->transform().position();
  setInputs(150.0f, 0.0f, 15.0f);
  simulate(3.0);
  EXPECT_GT(heading(), 20.0f);
  EXPECT_GT(car->transform().position().x - start.x, 2.0f);
  EXPECT_GT(car->transform().position().z - start.z, 5.0f);
  EXPECT_TRUE(carIsFinite());
}

TEST_F(WheelCarTest, BrakedCarHoldsOnASlope) {
  struct Case {
    const char* name;
    float yaw;  // 0 faces up the slope
  };
  const Case cases[] = {{"facing uphill", 0.0f}, {"facing downhill", 180.0f}, {"across", 90.0f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    freshScene(c.name);
    // A 10 degree ramp rising towards +z, its surface through the origin.
    const Quat tilt = Quat::euler(-10.0f, 0.0f, 0.0f);
    GameObject& ramp = scene->createObject("Ramp");
    ramp.transform().setRotation(tilt);
    GameObject& slab = scene->createObject("Slab", &ramp);
    slab.transform().setLocalPosition({0.0f, -0.5f, 0.0f});
    slab.addComponent<BoxCollider>().size = {100.0f, 1.0f, 100.0f};
    const Vec3 up = tilt * Vec3::up();
    addCar(up * (ReferenceCar::kRideHeight + 0.02f), tilt * Quat::euler(0.0f, c.yaw, 0.0f));
    setInputs(0.0f, 1500.0f, 0.0f);
    simulate(1.0);
    const Vec3 start = car->transform().position();
    simulate(5.0);
    EXPECT_LT(Vec3::distance(car->transform().position(), start), 0.05f);
    for (WheelCollider* w : wheels) EXPECT_TRUE(w->isGrounded());
  }
}

TEST_F(WheelCarTest, StandsOnlyOnGroundNoSteeperThanItsLimit) {
  // The car set square on a slab tilted `slope` degrees: a ramp, or (at 90) the wall beside
  // a car lying on its side.
  struct Case {
    float slope, limit;
    bool grounded;
  };
  const Case cases[] = {{10, 60, true}, {50, 60, true}, {70, 60, false}, {90, 60, false},
                        {70, 90, true}, {90, 90, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.slope << " degrees, limit " << c.limit);
    freshScene("slope");
    const Quat tilt = Quat::euler(-c.slope, 0.0f, 0.0f);
    GameObject& ramp = scene->createObject("Ramp");
    ramp.transform().setRotation(tilt);
    GameObject& slab = scene->createObject("Slab", &ramp);
    slab.transform().setLocalPosition({0.0f, -0.5f, 0.0f});
    slab.addComponent<BoxCollider>().size = {100.0f, 1.0f, 100.0f};
    addCar(tilt * Vec3::up() * (ReferenceCar::kRideHeight + 0.02f), tilt);
    for (WheelCollider* w : wheels) w->maxGroundAngle = c.limit;
    engine.step();
    engine.step();
    for (WheelCollider* w : wheels) EXPECT_EQ(w->isGrounded(), c.grounded) << w->gameObject().name();
  }
}

TEST_F(WheelCarTest, StaysFiniteUnderEveryInputCombination) {
  // Full inputs as the drive code sends them: 2500 N*m over the four wheels, the foot
  // brake at 20000 N*m per wheel, the handbrake at FLT_MAX on the rear, 25 degrees of lock.
  buildFlatFloor(*scene, 1000.0f);
  for (int throttle = 0; throttle <= 1; ++throttle)
    for (int brake = 0; brake <= 1; ++brake)
      for (int handbrake = 0; handbrake <= 1; ++handbrake)
        for (int steer = -1; steer <= 1; ++steer) {
          const std::string name = "throttle " + std::to_string(throttle) + " brake " +
                                   std::to_string(brake) + " handbrake " +
                                   std::to_string(handbrake) + " steer " + std::to_string(steer);
          SCOPED_TRACE(name);
          addCar({0.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
          simulate(0.5);
          rollAt(12.0f);
          for (int step = 0; step < 500; ++step) {
            setInputs(625.0f * float(throttle), 20000.0f * float(brake), 25.0f * float(steer));
            if (handbrake) wheels[2]->brakeTorque = wheels[3]->brakeTorque = FLT_MAX;
            engine.step();
            ASSERT_TRUE(carIsFinite()) << "at step " << step;
          }
          EXPECT_LT(body->velocity().length(), 80.0f);
          scene->destroyImmediate(*car);
        }
}

TEST_F(WheelCarTest, SteeredWheelPoseIsYawedBySteerAngle) {
  addParkedCar(Quat::euler(0.0f, -40.0f, 0.0f));
  wheels[0]->steerAngle = 20.0f;
  wheels[1]->steerAngle = -10.0f;
  rollAt(3.0f);  // the wheels spin too: the yaw must survive the spin
  const Vec3 carUp = car->transform().up(), carRight = car->transform().right();
  const float expected[2] = {20.0f, -10.0f};
  for (int i = 0; i < 2; ++i) {
    Vec3 p;
    Quat q;
    wheels[i]->getWorldPose(p, q);
    EXPECT_NEAR(Vec3::signedAngle(carRight, q * Vec3::right(), carUp), expected[i], 0.1f);
    const Vec3 centre = wheels[i]->transform().transformPoint(wheels[i]->center) +
                        carUp * wheels[i]->suspensionCompression();
    EXPECT_LT(Vec3::distance(p, centre), 1e-4f);
  }
  // A rolling wheel's pose spins about its axle.
  Vec3 p;
  Quat before, after;
  wheels[2]->getWorldPose(p, before);
  simulate(0.1);
  wheels[2]->getWorldPose(p, after);
  EXPECT_GT(Quat::angle(before, after), 5.0f);
}

TEST_F(WheelCarTest, WheelInTheAirIsNotGrounded) {
  buildFlatFloor(*scene);
  addCar({0.0f, 5.0f, 0.0f});
  simulate(0.1);
  for (WheelCollider* w : wheels) {
    WheelHit hit;
    hit.normal = Vec3::up();
    EXPECT_FALSE(w->isGrounded());
    EXPECT_FALSE(w->getGroundHit(hit));
    EXPECT_EQ(hit.normal, Vec3::zero());
    EXPECT_EQ(w->suspensionCompression(), 0.0f);
  }
  simulate(2.5);  // lands
  for (WheelCollider* w : wheels) {
    WheelHit hit;
    EXPECT_TRUE(w->getGroundHit(hit));
    EXPECT_NEAR(Vec3::dot(hit.normal, Vec3::up()), 1.0f, 1e-4f);
    EXPECT_GT(hit.force, 0.0f);
  }
  EXPECT_TRUE(carIsFinite());
}

TEST_F(WheelCarTest, FollowsTheTrackMesh) {
  buildTrackMesh(*scene, 8000);  // about 126 m square
  addCar({0.0f, trackMeshHeight(0.0f, 0.0f) + ReferenceCar::kRideHeight + 0.05f, 0.0f});
  simulate(1.0);
  int grounded = 0, samples = 0;
  for (int step = 0; step < 500; ++step) {
    setInputs(forwardSpeed() < 10.0f ? 300.0f : 0.0f, 0.0f, 8.0f);
    engine.step();
    ASSERT_TRUE(carIsFinite()) << "at step " << step;
    for (WheelCollider* w : wheels) grounded += w->isGrounded() ? 1 : 0;
    samples += 4;
  }
  EXPECT_GT(forwardSpeed(), 8.0f);
  EXPECT_GT(double(grounded) / samples, 0.99);
  const Vec3 p = car->transform().position();
  EXPECT_NEAR(p.y - trackMeshHeight(p.x, p.z), ReferenceCar::kRideHeight, 0.1f);
}

TEST_F(WheelCarTest, LetsGoAtOnceWhenTheGroundGoes) {
  addParkedCar();
  scene->find("Floor")->setActive(false);
  engine.step();
  for (WheelCollider* w : wheels) EXPECT_FALSE(w->isGrounded()) << w->gameObject().name();
  simulate(0.5);
  EXPECT_LT(car->transform().position().y, 0.0f) << "the car must fall";
}

TEST_F(WheelCarTest, ReadsItsSettingsFromSceneFiles) {
  const auto doc = nlohmann::json::parse(R"({"objects": [{"id": 1, "name": "Wheel",
    "components": [{"type": "WheelCollider", "radius": 0.4, "suspensionDistance": 0.25,
      "center": [0, 0.1, 0], "suspensionSpring": {"spring": 50000, "damper": 3000, "targetPosition": 0.3},
      "forwardFriction": {"extremumSlip": 0.3, "extremumValue": 1.2, "asymptoteSlip": 0.9,
                          "asymptoteValue": 0.6, "stiffness": 0.9}}]}]})");
  ASSERT_TRUE(scene->loadObjects(doc, "wheel.json"));
  auto* w = scene->find("Wheel")->getComponent<WheelCollider>();
  ASSERT_NE(w, nullptr);
  EXPECT_FLOAT_EQ(w->radius, 0.4f);
  EXPECT_FLOAT_EQ(w->suspensionDistance, 0.25f);
  EXPECT_EQ(w->center, (Vec3{0.0f, 0.1f, 0.0f}));
  EXPECT_FLOAT_EQ(w->suspensionSpring.targetPosition, 0.3f);
  EXPECT_FLOAT_EQ(w->forwardFriction.asymptoteValue, 0.6f);
  EXPECT_FLOAT_EQ(w->sidewaysFriction.extremumSlip, 0.2f);  // untouched default
  simulate(0.1);  // no body above it: it just sits out the steps
  EXPECT_FALSE(w->isGrounded());
}

std::vector<const WheelCollider*> wheelOrder(const VehicleWheels& v) {
  std::vector<const WheelCollider*> order;
  for (int i = 0; i < v.wheelCount(); ++i) order.push_back(v.wheel(i));
  return order;
}

TEST_F(WheelCarTest, WheelsStepOnceEachWhateverTheirJoinOrder) {
  // Each car steps its wheels together, in the order they joined. Two cars side by side
  // with a fifth wheel high on the roof that never reaches the ground. The first car's
  // wheels joined in the order 0 1 2 3 roof; the second's in the order roof 1 3 0 2, so
  // its first wheel is in the air. Every wheel must turn by one step of its spin per
  // physics step, and both cars must drive the same (up to rounding: the forces add up in
  // another order).
  buildFlatFloor(*scene, 400.0f);
  auto addRoofWheel = [&] {
    WheelCollider& roof = scene->createObject("Roof wheel", car).addComponent<WheelCollider>();
    roof.center = {0.0f, 1.5f, 0.0f};
    roof.radius = 0.1f;
    roof.suspensionDistance = 0.0f;
    return &roof;
  };
  addCar({-20.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
  GameObject* carA = car;
  RigidBody* bodyA = body;
  const std::array<WheelCollider*, 5> wheelsA = {wheels[0], wheels[1], wheels[2], wheels[3],
                                                 addRoofWheel()};
  addCar({20.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
  WheelCollider* roofB = addRoofWheel();
  for (int i : {1, 3, 0, 2}) {
    wheels[i]->gameObject().setActive(false);
    wheels[i]->gameObject().setActive(true);
  }
  const std::array<WheelCollider*, 5> wheelsB = {wheels[0], wheels[1], wheels[2], wheels[3], roofB};
  const PhysicsWorld& world = *PhysicsWorld::of(*scene);
  ASSERT_EQ(world.vehicleCount(), 2u);
  ASSERT_EQ(wheelsA[0]->vehicle(), &world.vehicle(0));
  EXPECT_EQ(world.vehicle(0).body(), bodyA);
  EXPECT_EQ(world.vehicle(1).body(), body);
  EXPECT_EQ(wheelOrder(world.vehicle(0)),
            (std::vector<const WheelCollider*>{wheelsA.begin(), wheelsA.end()}));
  EXPECT_EQ(wheelOrder(world.vehicle(1)),
            (std::vector<const WheelCollider*>{roofB, wheels[1], wheels[3], wheels[0], wheels[2]}));
  simulate(1.0);
  const std::array<WheelCollider*, 5>* cars[] = {&wheelsA, &wheelsB};
  for (int step = 0; step < 150; ++step) {
    for (const auto* set : cars) {
      for (WheelCollider* w : *set) w->motorTorque = step < 100 ? 80.0f : 0.0f;
      (*set)[4]->motorTorque = step < 100 ? 2.0f : 0.0f;
      (*set)[0]->steerAngle = (*set)[1]->steerAngle = 8.0f;
    }
    float before[2][5];
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 5; ++i) before[c][i] = (*cars[c])[i]->model().spinAngle();
    engine.step();
    ASSERT_FALSE(wheelsA[4]->isGrounded() || wheelsB[4]->isGrounded());
    if (step < 20) continue;
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < 5; ++i) {
        const WheelCollider& w = *(*cars[c])[i];
        const float turned = mathf::deltaAngle(before[c][i], w.model().spinAngle());
        const float expected = w.rpm() * 6.0f * 0.02f;  // degrees in one step
        ASSERT_NEAR(turned, expected, 0.5f + 0.15f * std::fabs(expected))
            << "car " << c << " wheel " << i << " step " << step;
      }
  }
  EXPECT_GT(bodyA->velocity().length(), 0.5f);  // it did drive
  const Vec3 offset{40.0f, 0.0f, 0.0f};
  EXPECT_LT(Vec3::distance(car->transform().position(), carA->transform().position() + offset),
            0.05f);
  EXPECT_LT(Vec3::distance(body->velocity(), bodyA->velocity()), 0.05f);
}

TEST_F(WheelCarTest, SprungMassesFollowTheLayoutWhicheverWheelWorksItOut) {
  // The first wheel of a car to redo its share in a step hands the layout to the others.
  // With a lopsided car (one wheel moved in, one far back, a fifth on the roof) and three
  // join orders (the roof wheel in the air first: another wheel leads), each wheel's
  // sprung mass right after a layout change is its own share bit for bit.
  struct Case {
    const char* what;
    std::vector<int> order;  // wheels re-registered in this order (4 = the roof wheel)
  };
  const Case cases[] = {
      {"as built", {}},
      {"roof wheel first", {4, 1, 3, 0, 2}},
      {"rear wheels first", {3, 2, 4, 0, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    freshScene(c.what);
    buildFlatFloor(*scene, 400.0f);
    addCar({0.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
    WheelCollider& roof = scene->createObject("Roof wheel", car).addComponent<WheelCollider>();
    roof.center = {0.1f, 1.5f, 0.0f};
    roof.radius = 0.1f;
    roof.suspensionDistance = 0.0f;
    const std::array<WheelCollider*, 5> all = {wheels[0], wheels[1], wheels[2], wheels[3], &roof};
    Transform& fl = wheels[0]->transform();
    fl.setLocalPosition(fl.localPosition() + Vec3{0.3f, 0.0f, -0.2f});
    Transform& rr = wheels[3]->transform();
    rr.setLocalPosition(rr.localPosition() + Vec3{0.0f, 0.0f, -0.6f});
    for (int i : c.order) {
      all[size_t(i)]->gameObject().setActive(false);
      all[size_t(i)]->gameObject().setActive(true);
    }
    for (int round = 0; round < 3; ++round) {
      SCOPED_TRACE(round);
      simulate(0.5);
      body->centerOfMass = {0.05f * float(round), 0.0f, 0.1f - 0.1f * float(round)};
      // The shares the next step works out, from the poses it will see.
      const Transform& frame = car->transform();
      std::array<Vec3, 5> points;
      for (size_t i = 0; i < all.size(); ++i)
        points[i] = frame.inverseTransformPoint(all[i]->transform().transformPoint(all[i]->center));
      std::array<float, 5> shares{};
      WheelModel::distributeSprungMass(points.data(), 5, body->centerOfMass, shares.data());
      engine.step();
      ASSERT_FALSE(roof.isGrounded());
      for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->sprungMass(), body->mass * shares[i]) << all[i]->gameObject().name();
      EXPECT_NE(all[0]->sprungMass(), all[1]->sprungMass()) << "lopsided layout, uneven shares";
    }
  }
}

TEST_F(WheelCarTest, WheelsJoinAndLeaveTheirCarsStepMidRace) {
  // Two parked cars. Wheels of one are switched off, put back, added and destroyed while
  // the world steps: each time the car steps exactly the wheels it has, a switched-off
  // wheel neither carries the car nor spins, and a car with no wheels left has no step.
  buildFlatFloor(*scene, 400.0f);
  addCar({-20.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
  const std::array<WheelCollider*, 4> wheelsA = wheels;
  RigidBody* bodyA = body;
  addCar({20.0f, ReferenceCar::kRideHeight + 0.05f, 0.0f});
  simulate(1.0);
  const PhysicsWorld& world = *PhysicsWorld::of(*scene);
  ASSERT_EQ(world.vehicleCount(), 2u);
  const VehicleWheels* stepA = wheelsA[0]->vehicle();
  const VehicleWheels* stepB = wheels[0]->vehicle();
  ASSERT_TRUE(stepA && stepB);
  EXPECT_NE(stepA, stepB);
  EXPECT_EQ(stepA->body(), bodyA);
  EXPECT_EQ(stepB->body(), body);

  // Off: out of the step at once, not grounded, no spin from its motor; the car sags there.
  WheelCollider& fl = *wheels[0];
  fl.gameObject().setActive(false);
  EXPECT_EQ(fl.vehicle(), nullptr);
  EXPECT_FALSE(fl.isGrounded());
  EXPECT_EQ(stepB->wheelCount(), 3);
  fl.motorTorque = 200.0f;
  const float spin = fl.model().spinAngle();
  simulate(1.0);
  EXPECT_EQ(fl.model().spinAngle(), spin);
  EXPECT_FALSE(fl.isGrounded());
  const float sag = wheelsA[0]->transform().position().y - fl.transform().position().y;
  EXPECT_GT(sag, 0.05f) << "the corner without its wheel must drop";

  // Back on: it joins at the end and carries its corner again.
  fl.motorTorque = 0.0f;
  fl.gameObject().setActive(true);
  ASSERT_EQ(fl.vehicle(), stepB);
  EXPECT_EQ(wheelOrder(*stepB),
            (std::vector<const WheelCollider*>{wheels[1], wheels[2], wheels[3], &fl}));
  simulate(1.0);
  EXPECT_TRUE(fl.isGrounded());
  EXPECT_NEAR(fl.transform().position().y, wheelsA[0]->transform().position().y, 0.01f);

  // A wheel added to the running car joins its step; destroyed, it leaves it.
  GameObject& extra = scene->createObject("Extra wheel", car);
  extra.addComponent<WheelCollider>().center = {0.0f, -0.3f, 0.5f};  // the ground in reach
  ASSERT_EQ(extra.getComponent<WheelCollider>()->vehicle(), stepB);
  EXPECT_EQ(stepB->wheelCount(), 5);
  simulate(0.2);
  EXPECT_TRUE(extra.getComponent<WheelCollider>()->isGrounded());
  scene->destroy(extra);
  simulate(0.1);
  EXPECT_EQ(stepB->wheelCount(), 4);
  EXPECT_EQ(world.vehicleCount(), 2u);

  // Every wheel off: the car's step goes after the step; the other car keeps its own.
  for (WheelCollider* w : wheels) w->gameObject().setActive(false);
  engine.step();
  ASSERT_EQ(world.vehicleCount(), 1u);
  EXPECT_EQ(&world.vehicle(0), stepA);
  simulate(0.5);
  EXPECT_LT(car->transform().position().y, bodyA->transform().position().y - 0.1f)
      << "a car on no wheels drops";
  for (WheelCollider* w : wheelsA) EXPECT_TRUE(w->isGrounded());
}

TEST_F(WheelCarTest, AWheelWithNoBodyYetMovesToItsBodyOnceThereIsOne) {
  // A wheel under an object with no body steps on its own and stands on nothing; given
  // a body above it, it joins that body's step.
  buildFlatFloor(*scene);
  GameObject& trailer = scene->createObject("Trailer");
  trailer.transform().setPosition({0.0f, 0.3f, 0.0f});  // the floor within the wheel's reach
  WheelCollider& w = scene->createObject("Wheel", &trailer).addComponent<WheelCollider>();
  simulate(0.1);
  ASSERT_NE(w.vehicle(), nullptr);
  EXPECT_EQ(w.vehicle()->body(), nullptr);
  EXPECT_FALSE(w.isGrounded());
  RigidBody& rb = trailer.addComponent<RigidBody>();
  rb.mass = 200.0f;
  engine.step();
  ASSERT_NE(w.vehicle(), nullptr);
  EXPECT_EQ(w.vehicle()->body(), &rb);
  EXPECT_EQ(w.attachedRigidbody(), &rb);
  EXPECT_TRUE(w.isGrounded());
  EXPECT_EQ(PhysicsWorld::of(*scene)->vehicleCount(), 1u) << "the bodiless step is dropped";
}

}  // namespace
}  // namespace racer
