// The drive model: what move() writes into the wheel colliders (torque split,
// brake versus reverse, clamping, handbrake), the speed cap, gears, revs and
// the traction control; then the player's upgrades as the race set-up hands them in, nitro
// and the dashboard that shows the car's outputs.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <new>
#include <string>
#include <utility>

#include "data/saved_keys.h"
#include "drive_test_support.h"
#include "platform/core/log.h"
#include "platform/input/input.h"
#include "platform/scene/object_template.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/number_format.h"
#include "race/player_car_setup.h"

// Counts heap allocations while `gCountAllocations` is set (the whole test program shares it).
namespace {
// Drives a car by setting its velocity and calling Move directly, then reads the result from the
// wheel colliders, the body, the controller and the dashboard. The usual order is makeCar with a
// callback that tunes the controller, settle to run the start-up and rest the car on its springs,
// setSpeed, then Move. Marker values such as 77 are written beforehand to tell an untouched value
// from one set to zero. The global allocation operators are replaced so that two tests can show
// that driving takes no heap memory; this flag switches their counting on.
bool gCountAllocations = false;
// The tests set it back to zero before they raise the flag, so a count never carries over from one
// to the next.
long gAllocations = 0;
}  // namespace
// Replacing the global operator also catches allocations made inside containers and strings, and
// array new, whose default form calls this one. A size of zero asks for one byte, because
// malloc(0) may return null, which would be mistaken for a failure and throw.
void* operator new(std::size_t size) {
  if (gCountAllocations) ++gAllocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Has to match the std::malloc above: memory from one must go back through the other.
void operator delete(void* p) noexcept {
  std::free(p);
}
// The compiler may choose this form when it knows the object's size. The size is not needed for
// std::free.
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace racer::test {
namespace {

// Lays the floor before a test makes its car, so the wheels have ground to settle on.
struct CarControllerTest : DriveWorld {
  CarControllerTest() { buildFloor(); }
};

// ---- Torque split ----------------------------------------------------------------------------

TEST_F(CarControllerTest, FullThrottleSharesTheTorqueOverTheDrivenWheelsOnly) {
  // Every wheel starts with 123 N*m left over (as after reversing, which drives all four):
  // the undriven pair must not keep it, or it would drive against the driven pair.
  struct Case {
    CarDriveType type;
    std::array<float, 4> expected;
  };
  const Case cases[] = {
      {CarDriveType::FourWheelDrive, {250, 250, 250, 250}},
      {CarDriveType::FrontWheelDrive, {500, 500, 0, 0}},
      {CarDriveType::RearWheelDrive, {0, 0, 500, 500}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Car car = makeCar([&](CarController& cc, Car&) { cc.driveType = c.type; },
                      {float(int(c.type)) * 10.0f, 0, 0});
    settle(0.1);
    setMotor(car, 123.0f);
    car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car.wheels[i]->motorTorque, c.expected[i]) << i;
    EXPECT_FLOAT_EQ(car.controller->accelInput(), 1.0f);
    EXPECT_FLOAT_EQ(car.controller->brakeInput(), 0.0f);
  }
}

TEST_F(CarControllerTest, StartingTorqueIsTheFullTorqueLessTheTractionControlShare) {
  Car car = makeCar([](CarController& c, Car&) { c.tractionControl = 0.25f; });
  settle(0.02);
  EXPECT_FLOAT_EQ(car.controller->currentTorque(), 750.0f);
  EXPECT_FLOAT_EQ(car.controller->maxHandbrakeTorque, kFloatMax);
  EXPECT_EQ(car.body->centerOfMass, (Vec3{0.0f, -0.3f, 0.0f}));
}

// ---- Brake or reverse -------------------------------------------------------------------------

TEST_F(CarControllerTest, FootbrakeBrakesWhenRollingForwardsAndReversesOtherwise) {
  struct Case {
    const char* what;
    float mph, offsetDeg, footbrake;
    float brake, motor;  // expected per wheel; 77 = the earlier value stayed
    bool reversing;
  };
  const Case cases[] = {
      {"rolling forwards at 10 mph", 10, 0, -1, 800, 0, false},
      {"half brake", 10, 0, -0.5f, 400, 0, false},
      {"40 degrees off the heading", 10, 40, -1, 800, 0, false},
      {"60 degrees off the heading", 10, 60, -1, 0, -300, true},
      {"exactly 5 mph", 5, 0, -1, 0, -300, true},
      {"4 mph", 4, 0, -1, 0, -300, true},
      {"reverse at half input", 2, 0, -0.5f, 0, -150, true},
      {"released above 5 mph writes brake 0", 10, 0, 0, 0, 0, false},
      {"released below 5 mph lets the brakes off", 3, 0, 0, 0, 0, false},
      {"a positive footbrake counts as none", 3, 0, 1, 0, 0, false},
  };
  Car car = makeCar();
  settle(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    car.controller->reversing = !c.reversing;
    setBrake(car, 77.0f);
    setMotor(car, 77.0f);
    setSpeed(car, c.mph, c.offsetDeg);
    car.controller->move(0.0f, 0.0f, c.footbrake, 0.0f);
    for (int i = 0; i < 4; ++i) {
      EXPECT_FLOAT_EQ(car.wheels[i]->brakeTorque, c.brake) << i;
      EXPECT_FLOAT_EQ(car.wheels[i]->motorTorque, c.motor) << i;
    }
    // Released below 5 mph, the brakes come off and `reversing` stays as it was.
    if (c.footbrake < 0.0f || c.mph > 5.0f) {
      EXPECT_EQ(car.controller->reversing, c.reversing);
    }
  }
}

TEST_F(CarControllerTest, ACarStoppedHardWhileBrakingDrivesOffOnTheThrottle) {
  // Braking at speed, then stopped dead (as by a wall) with the brake still on: the next
  // throttle must not be held by brakes nobody is pressing any more.
  Car car = makeCar();
  settle(0.5);
  setSpeed(car, 40);
  car.controller->move(0.0f, 0.0f, -1.0f, 0.0f);
  ASSERT_FLOAT_EQ(car.wheels[0]->brakeTorque, 800.0f);
  setSpeed(car, 0);
  for (int k = 0; k < 50; ++k) {
    car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
    engine.step();
  }
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car.wheels[i]->brakeTorque, 0.0f) << i;
  EXPECT_GT(car.controller->currentSpeed(), 5.0f);
}

// ---- Input clamping and handbrake ---------------------------------------------------------------

TEST_F(CarControllerTest, InputsAreClampedToTheirRanges) {
  struct Case {
    float steering, accel, footbrake, handbrake;
    float steerAngle, accelInput, brakeInput, rearBrake;
  };
  const Case cases[] = {
      {-3, 2, -5, 4, -30, 1, 1, kFloatMax},
      {3, -1, 1, -1, 30, 0, 0, 0},  // no brake of either kind at a standstill: brakes off
      {0.5f, 0.25f, -0.75f, 0.5f, 15, 0.25f, 0.75f, 0.5f * kFloatMax},
  };
  Car car = makeCar();
  settle(0.5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steering);
    car.body->setVelocity(Vec3::zero());
    setBrake(car, 77.0f);
    car.controller->move(c.steering, c.accel, c.footbrake, c.handbrake);
    EXPECT_FLOAT_EQ(car.controller->currentSteerAngle(), c.steerAngle);
    EXPECT_FLOAT_EQ(car.wheels[0]->steerAngle, c.steerAngle);
    EXPECT_FLOAT_EQ(car.wheels[1]->steerAngle, c.steerAngle);
    EXPECT_FLOAT_EQ(car.wheels[2]->steerAngle, 0.0f);
    EXPECT_FLOAT_EQ(car.controller->accelInput(), c.accelInput);
    EXPECT_FLOAT_EQ(car.controller->brakeInput(), c.brakeInput);
    EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, c.rearBrake);
    EXPECT_FLOAT_EQ(car.wheels[3]->brakeTorque, c.rearBrake);
  }
}

TEST_F(CarControllerTest, SteeringRangeNarrowsWithSpeed) {
  Car car = makeCar();
  settle(0.5);
  // t = 0.5 * 50 mph * 1.609344 / 100 = 0.402: lerp(30, 10, 0.402).
  setSpeed(car, 50.0f);
  car.controller->move(1.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(car.controller->currentSteerAngle(), 30.0f - 20.0f * 0.402336f, 1e-3f);
}

TEST_F(CarControllerTest, HandbrakeLocksTheRearWheelsUntilItIsLetGo) {
  Car car = makeCar();
  settle(0.5);
  setBrake(car, 0.0f);
  car.controller->move(0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(car.wheels[0]->brakeTorque, 0.0f);
  EXPECT_FLOAT_EQ(car.wheels[1]->brakeTorque, 0.0f);
  EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, kFloatMax);
  EXPECT_FLOAT_EQ(car.wheels[3]->brakeTorque, kFloatMax);
  // Let go while standing still with no other input: the rear wheels are free again.
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, 0.0f);
  // (0, 0, -1, 1) at a standstill: full reverse on the driven wheels, rears locked.
  car.controller->move(0.0f, 0.0f, -1.0f, 1.0f);
  for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(car.wheels[i]->motorTorque, -300.0f);
  EXPECT_FLOAT_EQ(car.wheels[0]->brakeTorque, 0.0f);
  EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, kFloatMax);
  // Rolling forwards above 5 mph, the drive step writes the rear brakes again.
  setSpeed(car, 20.0f);
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car.wheels[2]->brakeTorque, 0.0f);
}

// ---- Speed cap ----------------------------------------------------------------------------------

TEST_F(CarControllerTest, SpeedIsCappedAtTheTopSpeedInTheCarsUnit) {
  struct Case {
    SpeedType unit;
    float topSpeed, metresPerSecond, factor;
  };
  const Case cases[] = {
      {SpeedType::Mph, 50.0f, 30.0f, 2.23693629f},
      {SpeedType::Kph, 80.0f, 30.0f, 3.6f},
      {SpeedType::Kph, 200.0f, 30.0f, 3.6f},  // under the cap: untouched
  };
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.topSpeed);
    Car car = makeCar(
        [&](CarController& cc, Car&) {
          cc.speedType = c.unit;
          cc.topSpeed = c.topSpeed;
        },
        {float(slot++) * 10.0f, 0, 0});
    settle(0.3);
    const Vec3 dir = Vec3{1.0f, 0.0f, 2.0f}.normalized();
    car.body->setVelocity(dir * c.metresPerSecond);
    car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_NEAR(car.controller->speed, c.metresPerSecond * c.factor, 1e-3f);
    const float expected = std::min(c.metresPerSecond, c.topSpeed / c.factor);
    const Vec3 v = car.body->velocity();
    EXPECT_NEAR(v.length(), expected, 1e-3f);
    EXPECT_NEAR(Vec3::angle(v, dir), 0.0f, 0.05f);
  }
}

// ---- Gears and revs -----------------------------------------------------------------------------

TEST_F(CarControllerTest, GearFollowsTheSpeedBandsOneGearPerMove) {
  Car car = makeCar();
  settle(0.3);
  struct Case {
    float mph;
    int gear;
  };
  const Case cases[] = {{10, 0}, {19, 0}, {21, 1}, {39, 1}, {41, 2}, {61, 3},
                        {79, 3}, {81, 4}, {99, 4}, {59, 2}, {5, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mph);
    for (int k = 0; k < 6; ++k) {
      setSpeed(car, c.mph);
      car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    }
    EXPECT_EQ(car.controller->gearNum(), c.gear);
  }
  // From first gear, a jump to 90 mph shifts only one gear per move().
  setSpeed(car, 90.0f);
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_EQ(car.controller->gearNum(), 1);
}

TEST_F(CarControllerTest, KphCarTopsOutInTheFourthGear) {
  Car car = makeCar([](CarController& c, Car&) {
    c.speedType = SpeedType::Kph;
    c.topSpeed = 160.0f;
  });
  settle(0.3);
  const auto driveAt = [&](float kph) {
    for (int k = 0; k < 8; ++k) {
      car.body->setVelocity(car.root->transform().forward() * (kph / 3.6f));
      car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    }
    return car.controller->gearNum();
  };
  EXPECT_EQ(driveAt(150.0f), 2);  // f = 93.2 mph / 160 = 0.58
  EXPECT_EQ(driveAt(158.0f), 3);  // above 96.6 % of the top speed
  EXPECT_EQ(driveAt(400.0f), 3);  // capped at 160 km/h: f never passes 0.62
}

TEST_F(CarControllerTest, RevsSweepEachGearBetweenItsFloorAndCeiling) {
  buildDashboard();
  Car car = makeCar([](CarController& c, Car&) {
    c.revRangeBoundary = 0.5f;
    c.autoFindRpmSlider = true;
  });
  CarDashboard& dashboard = addDashboard(*car.controller);
  settle(0.3);
  Slider* bar = scene.find("RPM Slider")->getComponent<Slider>();
  // Gear 2 (band 0.4..0.6), speed at 0.5 of the top speed: the gear factor heads for 0.5.
  for (int k = 0; k < 3; ++k) {
    setSpeed(car, 50.0f);
    car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  }
  ASSERT_EQ(car.controller->gearNum(), 2);
  // One move() moves the factor a tenth of the way (step time 0.02 s x 5).
  const float before = car.controller->gearFactor();
  setSpeed(car, 50.0f);
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_NEAR(car.controller->gearFactor(), before + (0.5f - before) * 0.1f, 1e-4f);
  for (int k = 0; k < 300; ++k) {
    setSpeed(car, 50.0f);
    car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  }
  EXPECT_NEAR(car.controller->gearFactor(), 0.5f, 1e-3f);
  // floor = 0.5 * curveFactor(0.4) = 0.32, ceiling = lerp(0.5, 1, 0.4) = 0.7.
  EXPECT_NEAR(car.controller->revs(), 0.51f, 1e-3f);
  dashboard.refresh();
  EXPECT_NEAR(bar->value(), 0.5f, 1e-3f);
}

TEST_F(CarControllerTest, KphRevBarRunsBackwardsInTheFourthGear) {
  Car car = makeCar([](CarController& c, Car&) {
    c.speedType = SpeedType::Kph;
    c.topSpeed = 160.0f;
    c.autoFindRpmSlider = true;
  });
  buildDashboard();
  CarDashboard& dashboard = addDashboard(*car.controller);
  settle(0.3);
  Slider* bar = scene.find("RPM Slider")->getComponent<Slider>();
  for (int k = 0; k < 10; ++k) {
    car.body->setVelocity(car.root->transform().forward() * (158.0f / 3.6f));
    car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  }
  ASSERT_EQ(car.controller->gearNum(), 3);
  dashboard.refresh();
  EXPECT_NEAR(bar->value(), 0.9f - car.controller->gearFactor(), 1e-5f);
}

TEST_F(CarControllerTest, CurveHelpers) {
  EXPECT_FLOAT_EQ(CarController::unclampedLerp(2.0f, 4.0f, 1.5f), 5.0f);
  EXPECT_FLOAT_EQ(CarController::unclampedLerp(2.0f, 4.0f, -0.5f), 1.0f);
  EXPECT_FLOAT_EQ(CarController::curveFactor(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(CarController::curveFactor(0.4f), 0.64f);
  EXPECT_FLOAT_EQ(CarController::curveFactor(1.0f), 1.0f);
}

// ---- Traction control and tyre effects ----------------------------------------------------------

TEST_F(CarControllerTest, TractionControlCutsTorqueOnWheelspinButNotOnLockedWheels) {
  Car car = makeCar([](CarController& c, Car&) {
    c.fullTorqueOverAllWheels = 8000.0f;  // far more than the tyres can put down
    c.tractionControl = 0.5f;
  });
  settle(0.5);
  ASSERT_FLOAT_EQ(car.controller->currentTorque(), 4000.0f);
  // Full throttle from rest: every wheel spins (slip > 0.3), each takes 5 off per move().
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
  engine.step();
  WheelHit hit;
  car.wheels[0]->getGroundHit(hit);
  ASSERT_GT(hit.forwardSlip, 0.3f);
  const float spinning = car.controller->currentTorque();
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car.controller->currentTorque(), spinning - 20.0f);

  // A second car rolling at 40 mph with its rear wheels locked: their slip is about -1,
  // which never cuts the torque.
  Car rolling = makeCar(
      [](CarController& c, Car&) {
        c.fullTorqueOverAllWheels = 8000.0f;
        c.tractionControl = 0.5f;
      },
      {10.0f, 0.0f, 0.0f});
  settle(0.5);
  setSpeed(rolling, 40.0f);
  rolling.controller->move(0.0f, 0.0f, 0.0f, 1.0f);
  engine.step();
  rolling.wheels[2]->getGroundHit(hit);
  ASSERT_LT(hit.forwardSlip, -0.3f);
  const float locked = rolling.controller->currentTorque();
  ASSERT_LT(locked, 8000.0f - 20.0f);
  rolling.controller->move(0.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_FLOAT_EQ(rolling.controller->currentTorque(), locked + 20.0f);
}

TEST_F(CarControllerTest, TractionControlReadsTheDrivenWheelsOnly) {
  // Far more torque than the tyres can put down, from rest: the driven wheels spin, the
  // others roll along with the road. Each spinning driven wheel takes 10 x 0.5 off per move();
  // read from the undriven wheels instead, the torque would rise.
  struct Case {
    CarDriveType type;
    std::array<bool, 4> driven;
    float change;  // of the torque over one move()
  };
  const Case cases[] = {
      {CarDriveType::FrontWheelDrive, {true, true, false, false}, -10.0f},
      {CarDriveType::RearWheelDrive, {false, false, true, true}, -10.0f},
      {CarDriveType::FourWheelDrive, {true, true, true, true}, -20.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int(c.type));
    Car car = makeCar(
        [&](CarController& cc, Car&) {
          cc.driveType = c.type;
          cc.fullTorqueOverAllWheels = 8000.0f;
          cc.tractionControl = 0.5f;
        },
        {float(int(c.type)) * 10.0f, 0, 0});
    settle(0.5);
    car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
    engine.step();
    for (int i = 0; i < 4; ++i) {
      const float slip = car.wheels[i]->groundHit().forwardSlip;
      if (c.driven[i])
        ASSERT_GT(slip, 0.3f) << "driven wheel " << i << " spins";
      else
        ASSERT_LT(std::fabs(slip), 0.3f) << "free wheel " << i << " grips";
    }
    const float before = car.controller->currentTorque();
    car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(car.controller->currentTorque(), before + c.change);
    scene.destroyImmediate(*car.root);
  }
}

TEST_F(CarControllerTest, RisingTorqueStopsAtTheFullTorque) {
  Car car = makeCar([](CarController& c, Car&) { c.tractionControl = 0.5f; });
  settle(0.5);
  for (int k = 0; k < 200; ++k) car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  EXPECT_FLOAT_EQ(car.controller->currentTorque(), 1000.0f);
}

TEST_F(CarControllerTest, SlippingWheelsSmokeButOnlyOneStartsItsScreech) {
  Car car = makeCar([](CarController& c, Car&) { c.fullTorqueOverAllWheels = 8000.0f; });
  settle(0.5);
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
  engine.step();  // the wheels spin up
  car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_GE(car.effects[i]->smokeEmitted(), 1) << i;
    EXPECT_TRUE(car.effects[i]->skidding()) << i;
  }
  EXPECT_TRUE(car.effects[0]->playingAudio());
  for (int i = 1; i < 4; ++i) EXPECT_FALSE(car.effects[i]->playingAudio()) << i;

  // Grip again (standing still, no throttle): the screech stops and the marks end.
  setMotor(car, 0.0f);
  car.body->setVelocity(Vec3::zero());
  setBrake(car, 1000.0f);
  simulate(1.0);
  car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
  for (int i = 0; i < 4; ++i) {
    EXPECT_FALSE(car.effects[i]->playingAudio()) << i;
    EXPECT_FALSE(car.effects[i]->skidding()) << i;
  }
}

TEST_F(CarControllerTest, MoveAndTheDashboardAllocateNothing) {
  buildDashboard();
  Car car = makeCar([](CarController& c, Car&) {
    c.playerCar = true;
    c.autoFindSpeedText = c.autoFindGearText = c.autoFindRpmSlider = true;
    c.autoFindDistanceMetricText = true;
    c.fullTorqueOverAllWheels = 8000.0f;  // wheelspin: smoke and screech calls too
  });
  CarDashboard& dashboard = addDashboard(*car.controller);
  settle(0.5);
  const float inputs[][4] = {{0, 1, 0, 0}, {1, 0, -1, 0}, {-1, 0, 0, 1}, {0.3f, 0.5f, -0.2f, 0}};
  gAllocations = 0;
  gCountAllocations = true;
  for (int k = 0; k < 200; ++k) {
    if (k % 50 == 0) setSpeed(car, float(k) * 0.4f);  // through the gears and labels
    const float* in = inputs[k % 4];
    car.controller->move(in[0], in[1], in[2], in[3]);
    dashboard.refresh();
  }
  gCountAllocations = false;
  EXPECT_EQ(gAllocations, 0);
}

TEST_F(CarControllerTest, DrivenCarsPhysicsStepsAllocateNothing) {
  // The wheels' physics steps, over more than one periodic look-up of the car's wheels.
  Car car = makeCar();
  settle(0.5);
  // Move is not called here, so torque and steering go straight into the colliders to give the
  // wheels drive and side forces to work out.
  setMotor(car, 300.0f);
  for (WheelCollider* w : car.wheels) w->steerAngle = 5.0f;
  gAllocations = 0;
  gCountAllocations = true;
  simulate(2.4);
  gCountAllocations = false;
  EXPECT_EQ(gAllocations, 0);
}

TEST_F(CarControllerTest, EmptyWheelSlotFailsTheMove) {
  Car car = makeCar();
  settle(0.3);
  car.controller->wheelMeshes[2] = nullptr;
  EXPECT_THROW(car.controller->move(0.0f, 1.0f, 0.0f, 0.0f), MissingReferenceError);
}

// ---- Upgrades -----------------------------------------------------------------------------------

TEST_F(CarControllerTest, PlayersCarAppliesStoredUpgradesBeforeTheStartingTorque) {
  // The race set-up reads the chosen car's levels and hands them to the player's car before
  // its start-up; the car applies them before it works out its starting torque.
  buildDashboard();
  ProgressStore& store = engine.store();
  // A different level for each upgrade, so that one read for another shows.
  store.setInt(keys::carTopSpeedLevel(2), 1);
  store.setInt(keys::carTorqueLevel(2), 2);
  store.setInt(keys::carBrakeLevel(2), 3);
  store.setInt(keys::carTireTractionLevel(2), 4);
  store.setInt(keys::carSteerSensitivityLevel(2), 5);
  store.setInt(keys::carTopSpeedLevel(0), 9);  // another car's upgrades stay off this one
  const auto tune = [&](bool player) {
    return [&, player](CarController& c, Car& car) {
      c.playerCar = player;
      c.tractionControl = 0.2f;
      if (player) setUpPlayerCar(*car.root, PlayerCarTuning::fromStore(store, 2));
    };
  };
  Car player = makeCar(tune(true), {0, 0, 0});
  Car opponent = makeCar(tune(false), {10, 0, 0});
  settle(0.02);

  const CarController& p = *player.controller;
  EXPECT_EQ(p.vehicleNumber, 2);
  EXPECT_EQ(p.levelTopSpeed, 1);
  EXPECT_EQ(p.levelAcceleration, 2);
  EXPECT_EQ(p.levelBrakePower, 3);
  EXPECT_EQ(p.levelTireTraction, 4);
  EXPECT_EQ(p.levelSteerSensitivity, 5);
  EXPECT_FLOAT_EQ(p.topSpeed, 105.0f);                  // 100 + 1 x 5
  EXPECT_FLOAT_EQ(p.fullTorqueOverAllWheels, 1150.0f);  // 1000 + 2 x 75
  EXPECT_FLOAT_EQ(p.brakeTorque, 1100.0f);              // 800 + 3 x 100
  EXPECT_FLOAT_EQ(p.tractionControl, 0.36f);            // 0.2 + 4 x 0.04
  EXPECT_FLOAT_EQ(p.steerSensitivity, 0.6f);            // 0.5 + 5 x 0.02
  EXPECT_NEAR(p.currentTorque(), 1150.0f * (1.0f - 0.36f), 1e-3f);

  const CarController& o = *opponent.controller;
  EXPECT_EQ(o.vehicleNumber, 0);
  EXPECT_EQ(o.levelTopSpeed + o.levelAcceleration + o.levelBrakePower + o.levelTireTraction +
                o.levelSteerSensitivity,
            0);
  EXPECT_FLOAT_EQ(o.topSpeed, 100.0f);
  EXPECT_FLOAT_EQ(o.fullTorqueOverAllWheels, 1000.0f);
  EXPECT_FLOAT_EQ(o.currentTorque(), 800.0f);
}

TEST_F(CarControllerTest, PlayerCarSetupListedBeforeThePlacedCarHandsInTheChosenCarsLevels) {
  // A scene that places the player's car itself (free roam): the set-up starts first, hands
  // in the levels of the car chosen in the garage and adds the dashboard; opponents are left.
  buildDashboard();
  ProgressStore& store = engine.store();
  store.setInt(keys::kVehicleNumber, 1);
  store.setInt(keys::carTopSpeedLevel(1), 4);
  store.setString(keys::kAudio, keys::kAudioOff);
  scene.createObject("Player Car Set-up").addComponent<PlayerCarSetup>();
  Car player = makeCar([](CarController& c, Car&) { c.playerCar = true; });
  Car opponent = makeCar({10, 0, 0});
  settle(0.02);
  EXPECT_EQ(player.controller->vehicleNumber, 1);
  EXPECT_FLOAT_EQ(player.controller->topSpeed, 120.0f);  // 100 + 4 x 5
  EXPECT_TRUE(player.controller->audioMuted());
  EXPECT_NE(player.root->getComponent<CarDashboard>(), nullptr);
  EXPECT_FLOAT_EQ(opponent.controller->topSpeed, 100.0f);
  EXPECT_EQ(opponent.root->getComponent<CarDashboard>(), nullptr);
}

// ---- Nitro --------------------------------------------------------------------------------------

struct NitroTest : CarControllerTest {
  /// A player's car set up as a race does: the stored tuning handed in, its dashboard added.
  Car player(float duration, float spend = 1.0f, float refill = 0.5f) {
    buildDashboard();
    return makeCar([=, this](CarController& c, Car& car) {
      c.playerCar = true;
      setUpPlayerCar(*car.root, PlayerCarTuning::fromStore(engine.store(), 0));
      c.nitroDuration = duration;
      c.nitroSpendRate = spend;
      c.nitroRefillRate = refill;
      c.nitroTopSpeed = 30.0f;
      c.nitroFullTorque = 500.0f;
    });
  }
};

TEST_F(NitroTest, StartsOnlyWithMoreThanTwoUnitsInTheTank) {
  struct Case {
    float tank;
    bool starts;
  };
  for (const Case& c : {Case{2.0f, false}, Case{2.01f, true}}) {
    SCOPED_TRACE(c.tank);
    Car car = player(c.tank);
    settle(0.02);
    car.controller->startNitro();
    EXPECT_EQ(car.controller->nitroRunning, c.starts);
    EXPECT_FLOAT_EQ(car.controller->topSpeed, c.starts ? 130.0f : 100.0f);
    EXPECT_FLOAT_EQ(car.controller->fullTorqueOverAllWheels, c.starts ? 1500.0f : 1000.0f);
    scene.destroyImmediate(*car.root);
    for (const char* name : {"Speed Text", "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider"})
      scene.destroyImmediate(*scene.find(name));
  }
}

TEST_F(NitroTest, RunsDryThenRefillsToExactlyTheCapacity) {
  Car car = player(3.0f, 1.0f, 0.7f);
  settle(0.02);
  CarController& c = *car.controller;
  c.startNitro();
  ASSERT_TRUE(c.nitroRunning);
  simulate(2.5);
  EXPECT_TRUE(c.nitroRunning);
  EXPECT_NEAR(c.nitroTank(), 0.5f, 0.03f);
  simulate(0.6);
  EXPECT_FALSE(c.nitroRunning);
  EXPECT_FLOAT_EQ(c.topSpeed, 100.0f);
  EXPECT_FLOAT_EQ(c.fullTorqueOverAllWheels, 1000.0f);
  // Clamped at 0 when it ran out, then refilling at 0.7 per second, never past the capacity.
  EXPECT_LT(c.nitroTank(), 0.7f * 0.6f);
  float highest = 0.0f;
  for (int frame = 0; frame < 300; ++frame) {
    engine.step();
    highest = std::max(highest, c.nitroTank());
  }
  EXPECT_EQ(c.nitroTank(), 3.0f);
  EXPECT_EQ(highest, 3.0f);
  EXPECT_FLOAT_EQ(scene.find("Nitro Slider")->getComponent<Slider>()->value(), 3.0f);
}

TEST_F(NitroTest, TheNKeyTogglesNitro) {
  Car car = player(5.0f);
  settle(0.02);
  Input& input = Input::get();
  input.injectKeyDown(Key::N);
  engine.step();
  EXPECT_TRUE(car.controller->nitroRunning);
  input.injectKeyUp(Key::N);
  engine.step();
  EXPECT_FALSE(car.controller->nitroRunning);
  EXPECT_FLOAT_EQ(car.controller->topSpeed, 100.0f);
}

TEST_F(NitroTest, TheGearStaysInTheFiveGearsAtAndAboveTheTopSpeed) {
  // At the top speed the speed fraction sits at the end of the last gear's band, and after
  // the nitro is let go it lies past it until the cap has slowed the car: the gear must stay
  // the fifth (label "5") and never run past the gear labels. Several top speeds, since
  // whether the capped speed reads a hair above the cap depends on rounding.
  Car car = player(50.0f);
  car.controller->autoFindGearText = true;
  settle(0.3);
  CarController& c = *car.controller;
  CarDashboard& dashboard = *car.root->getComponent<CarDashboard>();
  const Text* gear = scene.find("Gear Text")->getComponent<Text>();
  const auto driveAbove = [&](float factor, const char* what) {
    for (int k = 0; k < 8; ++k) {
      setSpeed(car, c.topSpeed * factor);
      c.move(0.0f, 1.0f, 0.0f, 0.0f);
      ASSERT_GE(c.gearNum(), 0) << what << ", move " << k;
      ASSERT_LE(c.gearNum(), CarController::kGearCount - 1) << what << ", move " << k;
    }
    EXPECT_EQ(c.gearNum(), CarController::kGearCount - 1) << what;
    EXPECT_STREQ(c.gearLabel(), "5") << what;
    dashboard.refresh();
    EXPECT_EQ(gear->text, "5") << what;
  };
  for (float top = 100.0f; top < 140.0f; top += 1.25f) {
    SCOPED_TRACE(top);
    c.topSpeed = top;
    driveAbove(1.0f, "at the top speed");
    driveAbove(1.5f, "above the top speed");
    c.startNitro();
    ASSERT_TRUE(c.nitroRunning);
    driveAbove(1.1f, "above the nitro's top speed");
    c.stopNitro();  // the top speed drops by 30 under the car
    driveAbove(1.0f + 30.0f / top, "nitro let go");
  }
}

TEST_F(NitroTest, NitroSoundPlaysUnlessAudioIsOff) {
  auto tmpl = ObjectTemplate::fromJson(&engine.assets(), "Audio Clip - Nitro",
                                       {{"id", 1}, {"name", "Nitro Sound Template"}});
  ASSERT_TRUE(tmpl);
  engine.assets().add("Audio Clip - Nitro", std::move(tmpl.value()));
  for (const char* setting : {"OFF", "ON", ""}) {
    SCOPED_TRACE(setting);
    if (*setting)
      engine.store().setString(keys::kAudio, setting);
    else
      engine.store().deleteAll();
    Car car = player(5.0f);
    settle(0.02);
    car.controller->startNitro();
    ASSERT_TRUE(car.controller->nitroRunning);
    const bool muted = std::string(setting) == "OFF";
    EXPECT_EQ(car.controller->audioMuted(), muted);
    EXPECT_EQ(scene.find("Audio Clip - Nitro") != nullptr, !muted);
    scene.destroyImmediate(*car.root);
    for (const char* name : {"Speed Text", "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider",
                             "Audio Clip - Nitro"})
      if (GameObject* o = scene.find(name)) scene.destroyImmediate(*o);
  }
}

TEST_F(NitroTest, NitroButtonGetsPressAndReleaseEntriesWhenTouchControlsExist) {
  scene.createObject("Car Input");
  auto& trigger = scene.createObject("Nitro Button").addComponent<EventTrigger>();
  Car car = player(5.0f);
  settle(0.02);
  ASSERT_EQ(trigger.triggers.size(), 2u);
  EXPECT_EQ(trigger.triggers[0].eventID, EventTriggerType::PointerDown);
  EXPECT_EQ(trigger.triggers[1].eventID, EventTriggerType::PointerUp);
  trigger.dispatch(EventTriggerType::PointerDown);
  EXPECT_TRUE(car.controller->nitroRunning);
  trigger.dispatch(EventTriggerType::PointerUp);
  EXPECT_FALSE(car.controller->nitroRunning);
}

TEST_F(NitroTest, WithoutTouchControlsTheButtonIsLeftAlone) {
  auto& trigger = scene.createObject("Nitro Button").addComponent<EventTrigger>();
  scene.createObject("Lobby Loading Image");
  player(5.0f);
  settle(0.02);
  EXPECT_TRUE(trigger.triggers.empty());
  EXPECT_EQ(scene.find("Lobby Loading Image"), nullptr);  // hidden by the player's dashboard
}

// ---- Dashboard ----------------------------------------------------------------------------------

struct DashboardTest : CarControllerTest {
  Text* label(const char* name) { return scene.find(name)->getComponent<Text>(); }
  /// A car with its dashboard, tuned by `tune` before its start-up.
  template <class Tune>
  std::pair<Car, CarDashboard*> shownCar(Tune&& tune, Vec3 position = {}) {
    Car car = makeCar(std::forward<Tune>(tune), position);
    return {car, &addDashboard(*car.controller)};
  }
};

TEST_F(DashboardTest, GearLabelShowsNeutralReverseAndTheGear) {
  buildDashboard();
  auto [car, dashboard] = shownCar([](CarController& c, Car&) { c.autoFindGearText = true; });
  settle(0.5);
  struct Case {
    const char* what;
    float mph, accel, footbrake;
    const char* text;
  };
  const Case cases[] = {
      {"standing, no input", 0, 0, 0, "N"},
      {"pulling back from standstill", 0, 0, -1, "R"},
      {"accelerating in first gear", 0, 1, 0, "1"},
      {"rolling in third without input keeps the label", 45, 0, 0, "1"},
      {"throttle in third", 45, 0.5f, 0, "3"},
      {"braking at speed is not reverse", 45, 0, -1, "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (int k = 0; k < 3; ++k) {
      setSpeed(car, c.mph);
      car.controller->move(0.0f, c.accel, c.footbrake, 0.0f);
    }
    EXPECT_STREQ(car.controller->gearLabel(), c.text);
    dashboard->refresh();
    EXPECT_EQ(label("Gear Text")->text, c.text);
  }
}

TEST_F(DashboardTest, SpeedAndUnitLabels) {
  buildDashboard();
  struct Case {
    SpeedType unit;
    float metresPerSecond;
    const char* speed;
    const char* unitText;
  };
  const Case cases[] = {{SpeedType::Mph, 87.6f / 2.23693629f, "88", "MPH"},
                        {SpeedType::Kph, 10.0f, "36", "KPH"}};
  int slot = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unitText);
    auto [car, dashboard] = shownCar(
        [&](CarController& cc, Car&) {
          cc.speedType = c.unit;
          cc.autoFindSpeedText = cc.autoFindDistanceMetricText = true;
          cc.topSpeed = 300.0f;
        },
        {float(slot++) * 10.0f, 0, 0});
    settle(0.3);
    EXPECT_EQ(label("MPH Text")->text, c.unitText);
    car.body->setVelocity(car.root->transform().forward() * c.metresPerSecond);
    car.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    dashboard->refresh();
    EXPECT_EQ(label("Speed Text")->text, c.speed);
    scene.destroyImmediate(*car.root);
  }
}

TEST_F(DashboardTest, SharedSpeedLabelShowsTheLastShownCarsRoundedSpeed) {
  // Two dashboards write the same label; each refresh must leave its own car's speed there,
  // also when that whole-number speed is the one it showed before the other wrote over it.
  buildDashboard();
  auto showSpeed = [](CarController& cc, Car&) {
    cc.autoFindSpeedText = true;
    cc.topSpeed = 300.0f;
  };
  auto [a, dashA] = shownCar(showSpeed, {0, 0, 0});
  auto [b, dashB] = shownCar(showSpeed, {10, 0, 0});
  settle(0.3);
  const float mphA[] = {40.2f, 40.4f, 40.6f, 40.6f, 39.4f, 0.2f, 0.0f, 0.7f};
  for (float mph : mphA) {
    SCOPED_TRACE(mph);
    setSpeed(a, mph);
    a.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    dashA->refresh();
    EXPECT_EQ(label("Speed Text")->text, formatF0(a.controller->speed));
    setSpeed(b, 12.0f);
    b.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    dashB->refresh();
    EXPECT_EQ(label("Speed Text")->text, formatF0(b.controller->speed));
    setSpeed(a, mph);
    a.controller->move(0.0f, 0.0f, 0.0f, 0.0f);
    dashA->refresh();
    EXPECT_EQ(label("Speed Text")->text, formatF0(a.controller->speed));
  }
}

TEST_F(DashboardTest, AMissingReadOutStopsTheDashboardButNotTheCar) {
  struct Case {
    const char* missing;
    bool player;
  };
  const Case cases[] = {{"Nitro Slider", true},
                        {"MPH Text", false},
                        {"Speed Text", false},
                        {"Gear Text", false},
                        {"RPM Slider", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    buildDashboard();
    scene.destroyImmediate(*scene.find(c.missing));
    LogCapture log;
    auto [car, dashboard] = shownCar([&](CarController& cc, Car&) {
      cc.playerCar = c.player;
      cc.autoFindSpeedText = cc.autoFindGearText = cc.autoFindRpmSlider =
          cc.autoFindDistanceMetricText = true;
    });
    settle(0.02);
    EXPECT_TRUE(log.contains(c.missing));
    // The drive model started all the same (its handbrake is unlimited from then on), and the
    // stopped dashboard writes nothing.
    EXPECT_EQ(car.controller->maxHandbrakeTorque, std::numeric_limits<float>::max());
    EXPECT_GT(car.controller->currentTorque(), 0.0f);
    setSpeed(car, 40.0f);
    car.controller->move(0.0f, 1.0f, 0.0f, 0.0f);
    engine.step();
    if (GameObject* o = scene.find("Speed Text")) EXPECT_EQ(o->getComponent<Text>()->text, "");
    scene.destroyImmediate(*car.root);
    for (const char* name : {"Speed Text", "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider"})
      if (GameObject* o = scene.find(name)) scene.destroyImmediate(*o);
  }
}

}  // namespace
}  // namespace racer::test
