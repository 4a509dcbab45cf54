// The computer driver on a real car: steering by bearing, the caution rules,
// braking when too fast, the pedals eased for spinning and locking wheels, the
// contact slowdown, stopping at the target and the full brake without a target. The wander is switched off (amount 0) where a
// test reads exact inputs.
#include <gtest/gtest.h>

#include <cmath>

#include "drive_test_support.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/collision.h"
#include "platform/time/time.h"

namespace racer::test {
namespace {

struct CarAiControlTest : DriveWorld {
  CarAiControlTest() { buildFloor(); }

  struct Driver {
    Car car;
    CarAiControl* ai = nullptr;
    GameObject* target = nullptr;
  };

  /// A computer-driven car at `at` facing +Z (top speed 20 mph unless told) with a target
  /// object `distance` metres away at `bearingDeg` to the right. The driver starts switched
  /// off so that the car can settle; drive() switches it on for one frame.
  Driver makeDriver(float distance, float bearingDeg, float topSpeed = 20.0f, Vec3 at = {}) {
    Driver d;
    d.car = makeCar(
        [&](CarController& c, Car& car) {
          c.topSpeed = topSpeed;
          d.ai = &car.root->addComponent<CarAiControl>();
          d.ai->accelWanderAmount = 0.0f;
          d.ai->setEnabled(false);
        },
        at);
    const float b = bearingDeg * mathf::kDeg2Rad;
    d.target = &scene.createObject("Target");
    d.target->transform().setPosition(at + Vec3{std::sin(b), 0.0f, std::cos(b)} * distance);
    d.ai->setTarget(d.target);
    return d;
  }

  /// One frame with the driver on, starting from rest unless told otherwise.
  void drive(Driver& d, bool fromRest = true) {
    if (fromRest) {
      d.car.body->setVelocity(Vec3::zero());
      d.car.body->setAngularVelocity(Vec3::zero());
    }
    d.ai->setEnabled(true);
    engine.step();
  }
};

TEST_F(CarAiControlTest, SteersInProportionToTheBearingUpToFullLock) {
  struct Case {
    float bearing, steer;
  };
  const Case cases[] = {{0, 0}, {10, 0.5f}, {-10, -0.5f}, {20, 1}, {45, 1}, {-90, -1}};
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bearing);
    Driver d = makeDriver(150.0f, c.bearing, 20.0f, {float(slot++) * 10.0f, 0, 0});
    drive(d);
    // At a standstill the steer angle is the input times the full-lock angle (30).
    EXPECT_NEAR(d.car.controller->currentSteerAngle() / 30.0f, c.steer, 0.01f);
    scene.destroyImmediate(*d.car.root);
  }
}

TEST_F(CarAiControlTest, WantedSpeedFromTheTargetDistance) {
  struct Case {
    float distance;
    float accel;  // 0.04 x (wanted - 0) at a standstill, top speed 20
  };
  const Case cases[] = {
      {150.0f, 0.8f},                            // beyond 100 m: no caution, wanted 20
      {50.0f, 0.04f * 20.0f * (1 - 0.5f * 0.95f)},  // caution 0.5
      {25.0f, 0.04f * 20.0f * (1 - 0.75f * 0.95f)},
  };
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.distance);
    Driver d = makeDriver(c.distance, 0.0f, 20.0f, {float(slot++) * 10.0f, 0, 0});
    settle(0.5);  // at rest on its springs (no spin)
    drive(d);
    EXPECT_NEAR(d.car.controller->accelInput(), c.accel, 0.01f);
    EXPECT_FLOAT_EQ(d.car.controller->brakeInput(), 0.0f);
    scene.destroyImmediate(*d.car.root);
  }
}

TEST_F(CarAiControlTest, BrakesFullyOneUnitOverTheWantedSpeed) {
  // In the car's own unit: a km/h car 1 km/h over its wanted speed brakes as an mph car 1 mph
  // over does (measured in mph it would be 60 % short of it and accelerate).
  struct Case {
    SpeedType unit;
    float over, brake;
  };
  const Case cases[] = {{SpeedType::Mph, 1.0f, 1.0f}, {SpeedType::Mph, 3.0f, 1.0f},
                        {SpeedType::Mph, 0.5f, 0.5f}, {SpeedType::Kph, 1.0f, 1.0f},
                        {SpeedType::Kph, 0.5f, 0.5f}, {SpeedType::Kph, 20.0f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.unit == SpeedType::Kph ? "km/h " : "mph ") << c.over);
    Driver d = makeDriver(150.0f, 0.0f, 60.0f);
    d.car.controller->speedType = c.unit;
    d.ai->brakeCondition = CarAiControl::BrakeCondition::NeverBrake;
    settle(0.3);
    // Wanted speed is the top speed (60 in the car's unit); run just over it. Set before the
    // step so the driver reads it in its own fixed step.
    const float mphPerUnit =
        c.unit == SpeedType::Kph ? kMphPerMps / CarController::kKphPerMps : 1.0f;
    setSpeed(d.car, (60.0f + c.over) * mphPerUnit);
    d.car.body->setAngularVelocity(Vec3::zero());
    drive(d, false);
    EXPECT_NEAR(d.car.controller->brakeInput(), c.brake, 0.02f);
    EXPECT_FLOAT_EQ(d.car.controller->accelInput(), 0.0f);
    scene.destroyImmediate(*d.car.root);
    scene.destroyImmediate(*d.target);
  }
}

TEST_F(CarAiControlTest, SpinMakesTheDriverCautious) {
  Driver d = makeDriver(150.0f, 0.0f, 20.0f);
  settle(0.3);
  // 50 degrees of spin-equivalent angle (30 deg per rad/s): full caution, wanted 1 mph.
  d.car.body->setVelocity(Vec3::zero());
  d.car.body->setAngularVelocity(Vec3{0.0f, 50.0f / 30.0f, 0.0f});
  drive(d, false);
  EXPECT_NEAR(d.car.controller->accelInput(), 0.04f * 20.0f * 0.05f, 0.01f);
}

TEST_F(CarAiControlTest, TargetDirectionDifferenceSlowsForTheBend) {
  Driver d = makeDriver(150.0f, 0.0f, 20.0f);
  d.ai->brakeCondition = CarAiControl::BrakeCondition::TargetDirectionDifference;
  d.target->transform().setEulerAngles({0.0f, 25.0f, 0.0f});  // half of the 50-degree limit
  settle(0.3);
  drive(d);
  EXPECT_NEAR(d.car.controller->accelInput(), 0.04f * 20.0f * (1 - 0.5f * 0.95f), 0.01f);
}

TEST_F(CarAiControlTest, ContactSlowsOnlyBehindAnotherCar) {
  Driver me = makeDriver(150.0f, 0.0f, 20.0f, {0, 0, 0});
  Driver ahead = makeDriver(150.0f, 0.0f, 20.0f, {0, 0, 6});
  Driver behind = makeDriver(150.0f, 0.0f, 20.0f, {0, 0, -6});
  GameObject& rock = scene.createObject("Rock");
  rock.transform().setPosition({3, 0.5f, 0});
  auto& rockCollider = rock.addComponent<BoxCollider>();
  GameObject& crate = scene.createObject("Crate");
  crate.transform().setPosition({-5, 0.5f, 0});
  crate.addComponent<BoxCollider>();
  auto& crateBody = crate.addComponent<RigidBody>();
  settle(0.3);

  const auto touch = [&](Collider* collider, RigidBody* body) {
    Collision c;
    c.collider = collider;
    c.rigidbody = body;
    me.ai->onCollisionStay(c);
  };
  // A wall or a body without a driver changes nothing.
  touch(&rockCollider, nullptr);
  touch(crate.getComponent<BoxCollider>(), &crateBody);
  EXPECT_FLOAT_EQ(me.ai->avoidOtherCarTime(), 0.0f);

  touch(ahead.car.root->getComponentInChildren<BoxCollider>(), ahead.car.body);
  EXPECT_FLOAT_EQ(me.ai->avoidOtherCarSlowdown(), 0.5f);
  EXPECT_NEAR(me.ai->avoidOtherCarTime(), Time::time() + 1.0f, 1e-4f);
  // For the next second the wanted speed is halved.
  drive(me);
  EXPECT_NEAR(me.car.controller->accelInput(), 0.04f * 20.0f * 0.5f, 0.01f);

  touch(behind.car.root->getComponentInChildren<BoxCollider>(), behind.car.body);
  EXPECT_FLOAT_EQ(me.ai->avoidOtherCarSlowdown(), 1.0f);
  drive(me);
  EXPECT_NEAR(me.car.controller->accelInput(), 0.8f, 0.01f);
}

TEST_F(CarAiControlTest, StopsOnceTheTargetIsReached) {
  Driver d = makeDriver(1.5f, 0.0f, 20.0f);
  d.ai->stopWhenTargetReached = true;
  settle(0.3);
  drive(d);
  EXPECT_FALSE(d.ai->driving);
  engine.step();
  EXPECT_FLOAT_EQ(d.car.controller->brakeInput(), 1.0f);
  EXPECT_FLOAT_EQ(d.car.wheels[2]->brakeTorque, kFloatMax);
}

TEST_F(CarAiControlTest, WithoutTargetOrDrivingItBrakesWithTheHandbrake) {
  struct Case {
    const char* what;
    bool target, driving;
  };
  const Case cases[] = {{"no target", false, true}, {"not driving", true, false}};
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d = makeDriver(50.0f, 10.0f, 20.0f, {float(slot++) * 10.0f, 0, 0});
    if (!c.target) d.ai->driveTarget = nullptr;
    d.ai->driving = c.driving;
    d.ai->setEnabled(true);
    settle(0.3);
    // (0, 0, -1, 1) at a standstill: reverse torque on the driven wheels, rears locked.
    EXPECT_FLOAT_EQ(d.car.controller->currentSteerAngle(), 0.0f);
    EXPECT_FLOAT_EQ(d.car.controller->accelInput(), 0.0f);
    EXPECT_FLOAT_EQ(d.car.controller->brakeInput(), 1.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(d.car.wheels[i]->motorTorque, -300.0f) << i;
    EXPECT_FLOAT_EQ(d.car.wheels[2]->brakeTorque, kFloatMax);
    EXPECT_FLOAT_EQ(d.car.wheels[3]->brakeTorque, kFloatMax);
  }
}

// A rear-driven car with far more torque than its tyres hold, driven round a bend on full
// lock (the target stands 25 m to the side). Flat out (never braking) the inside rear wheel
// unloads, and the car's traction control trims the shared torque only while both rear
// wheels spin: left alone, that wheel spins away, the rear loses its grip and the car spins
// round. Braking hard (the target near, at twice the top speed) the wheels lock. The driver
// eases the pedal itself: the driven wheels' slip stays within twice the slip limit, the car
// points where it goes, and the wheels lock only for moments.
TEST_F(CarAiControlTest, InABendThePedalsKeepTheWheelsFromSpinningOrLocking) {
  struct Case {
    const char* what;
    CarAiControl::BrakeCondition rule;
    float topSpeed, startMph;
  };
  const Case cases[] = {
      {"flat out", CarAiControl::BrakeCondition::NeverBrake, 100.0f, 35.0f},
      {"braking hard", CarAiControl::BrakeCondition::TargetDistance, 30.0f, 60.0f},
  };
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Driver d = makeDriver(25.0f, 90.0f, c.topSpeed, {float(slot++) * 120.0f - 60.0f, 0, 0});
    d.ai->brakeCondition = c.rule;
    CarController& car = *d.car.controller;
    car.driveType = CarDriveType::RearWheelDrive;
    car.fullTorqueOverAllWheels = 4000.0f;
    car.tractionControl = 0.3f;
    car.brakeTorque = 950.0f;
    settle(0.3);
    setSpeed(d.car, c.startMph);
    d.ai->setEnabled(true);
    float spin = 0.0f, slide = 0.0f;
    int lockedSteps = 0;
    for (int i = 0; i < 200; ++i) {  // 4 s
      engine.step();
      if (i < 10) continue;  // the wheels catch up with the speed the car was given
      spin = std::max(spin, car.drivenWheelSlip());
      if (car.lockingWheelSlip() < -2.0f * car.slipLimit) ++lockedSteps;
      const Vec3 v = d.car.body->velocity();
      if (v.length() > 2.0f)
        slide = std::max(slide, Vec3::angle(d.car.root->transform().forward(), v));
    }
    EXPECT_LT(spin, 2.0f * car.slipLimit);
    EXPECT_LT(slide, 30.0f);  // degrees between heading and travel
    EXPECT_LT(lockedSteps, 25);
    scene.destroyImmediate(*d.car.root);
    scene.destroyImmediate(*d.target);
  }
}

TEST_F(CarAiControlTest, EachDriverWandersOnItsOwnNoiseLine) {
  Driver a = makeDriver(150.0f, 0.0f, 20.0f, {0, 0, 0});
  Driver b = makeDriver(150.0f, 0.0f, 20.0f, {10, 0, 0});
  EXPECT_NE(a.ai->randomPerlin(), b.ai->randomPerlin());
  EXPECT_GE(a.ai->randomPerlin(), 0.0f);
  EXPECT_LE(a.ai->randomPerlin(), 1.0f);
}

}  // namespace
}  // namespace racer::test
