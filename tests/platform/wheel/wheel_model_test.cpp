// The tyre and spin model on its own: friction curves, slip signs, brakes and
// locking, low-speed sticking, suspension force, bad inputs. A "quarter car"
// (one wheel pushing a point mass) stands in for the rigid body.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <limits>
#include <vector>

#include "platform/physics/wheel_model.h"

namespace racer {
namespace {

// Exercises the friction curve and the wheel through their public calls, with no scene or rigid
// body. In the grounded tests QuarterCar closes the loop: each step passes the current speeds to
// stepGrounded and integrates the returned forces back into those speeds, so a test can check both
// one step's force and the motion that many steps build up. Spin speed and spin angle live inside
// WheelModel and carry over from step to step, so a rolling start has to be set before the first
// step. The batch tests run twin wheels, one through stepGrounded and one through
// stepGroundedBatch, and compare the float bits.
constexpr float kDt = 0.02f;
constexpr float kG = 9.81f;

// ---- Friction curve ----------------------------------------------------------------------

struct CurveCase {
  const char* name;
  WheelFrictionCurve curve;
};

const CurveCase kCurves[] = {
    {"forward default", {0.4f, 1.0f, 0.8f, 0.5f, 1.0f}},
    {"sideways default", {0.2f, 1.0f, 0.5f, 0.75f, 1.0f}},
    {"soft and grippy", {1.0f, 1.6f, 3.0f, 1.2f, 0.8f}},
    {"asymptote above extremum", {0.3f, 0.6f, 0.9f, 0.9f, 1.0f}},
};

TEST(WheelFrictionCurve, PassesThroughItsPointsAndIsFlatBeyond) {
  for (const auto& c : kCurves) {
    SCOPED_TRACE(c.name);
    const auto& k = c.curve;
    EXPECT_FLOAT_EQ(k.evaluate(0.0f), 0.0f);
    EXPECT_NEAR(k.evaluate(k.extremumSlip), k.extremumValue * k.stiffness, 1e-6f);
    EXPECT_NEAR(k.evaluate(k.asymptoteSlip), k.asymptoteValue * k.stiffness, 1e-6f);
    // These are multiples of the asymptote slip. 1.01 checks that the flat part starts right at
    // the asymptote, and 1e6 that a huge slip does not extrapolate the falling branch.
    for (float beyond : {1.01f, 2.0f, 10.0f, 1e6f})
      EXPECT_NEAR(k.evaluate(k.asymptoteSlip * beyond), k.asymptoteValue * k.stiffness, 1e-6f);
    EXPECT_NEAR(k.evaluate(std::numeric_limits<float>::infinity()), k.asymptoteValue * k.stiffness,
                1e-6f);
  }
}

TEST(WheelFrictionCurve, IsOddContinuousAndRisesToThePeak) {
  for (const auto& c : kCurves) {
    SCOPED_TRACE(c.name);
    const auto& k = c.curve;
    const float span = 2.0f * k.asymptoteSlip;
    // The sweep runs from minus to plus twice the asymptote slip, so it crosses both flat ends,
    // both peaks and zero. For "forward default" one sample is 3.2 / 4000 = 0.0008 of slip, which
    // makes the allowed change 5 * 0.0008 * 1.01, about 0.004; a break between two curve segments
    // would be far larger.
    const int n = 4000;
    float prev = k.evaluate(-span);
    for (int i = 1; i <= n; ++i) {
      const float s = -span + 2.0f * span * float(i) / float(n);
      const float v = k.evaluate(s);
      EXPECT_FLOAT_EQ(k.evaluate(-s), -v) << "slip " << s;
      // Slopes are at most 2 * extremumValue / extremumSlip: no jumps anywhere.
      const float maxStep =
          2.0f * k.extremumValue * k.stiffness / k.extremumSlip * (2.0f * span / float(n)) * 1.01f +
          1e-6f;
      EXPECT_LE(std::fabs(v - prev), maxStep) << "jump at slip " << s;
      if (s > 0.0f && s <= k.extremumSlip) {
        EXPECT_GE(v, prev) << "not rising at " << s;
      }
      prev = v;
    }
    // The peak is the larger of the two points, not simply the extremum: "asymptote above
    // extremum" has to report 0.9 rather than 0.6.
    EXPECT_FLOAT_EQ(k.peakValue(), std::max(k.extremumValue, k.asymptoteValue) * k.stiffness);
  }
}

TEST(WheelFrictionCurve, ToleratesDegenerateData) {
  // With both points at zero slip there is no width to interpolate over, so a plain division by
  // the slip would give NaN or infinity. The curve has to act as a step instead: zero at zero,
  // then the asymptote value with the sign of the slip. A NaN slip counts as no slip.
  WheelFrictionCurve k{0.0f, 1.0f, 0.0f, 0.5f, 1.0f};  // extremum and asymptote at zero slip
  EXPECT_FLOAT_EQ(k.evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(k.evaluate(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(k.evaluate(-1.0f), -0.5f);
  EXPECT_FLOAT_EQ(k.evaluate(std::nanf("")), 0.0f);
}

// ---- Quarter car -------------------------------------------------------------------------

struct QuarterCar {
  WheelModel wheel;
  WheelModelSettings settings;
  float mass = 250.0f;  // kg pushed by the tyre
  // About 2452.5 N. The load stays as it is set here or by the test; step() does not derive it
  // from the motion.
  float load = 250.0f * kG;
  float v = 0.0f;    // m/s along the wheel's forward
  float lat = 0.0f;  // m/s sideways
  float x = 0.0f;    // m travelled
  // Result of the latest step only; the tests read slips and forces from here.
  WheelStepResult last;

  QuarterCar() { settings.radius = 0.35f; }

  // One physics step; extForce (N) pushes the mass along forward, like gravity on a slope.
  void step(const WheelDrive& drive, float extForce = 0.0f) {
    // The wheel sees the speeds from before this step, in the order load, forward speed, sideways
    // speed, mass. The new force changes the speed first and the new speed then moves x, so the
    // integration stays stable at rest. extForce is not passed to the wheel, which notices a slope
    // only through the speed it has caused by the next step.
    last = wheel.stepGrounded(settings, drive, {load, v, lat, mass}, kDt);
    v += (last.forwardForce + extForce) / mass * kDt;
    lat += last.sidewaysForce / mass * kDt;
    x += v * kDt;
  }
  // Matches the tread speed to the road speed so that the next step starts without forward slip:
  // 15 m/s at a radius of 0.35 m is about 42.9 rad/s. The sideways speed is left alone.
  void rollAt(float speed) {
    v = speed;
    wheel.setAngularVelocity(speed / settings.radius);
  }
};

TEST(WheelModel, SpinsUpAndDrivesForwardUnderMotorTorque) {
  QuarterCar car;
  // 3000 N*m at 0.35 m asks for about 8571 N, while the load is 2452.5 N and the curve peaks at 1,
  // so the surplus has to go into spinning the wheel.
  car.step({3000.0f, 0.0f});  // far more than the tyre can put down
  EXPECT_GT(car.last.forwardSlip, 0.0f) << "a spinning wheel must show positive slip";
  EXPECT_GT(car.wheel.rpm(), 0.0f);
  for (int i = 0; i < 100; ++i) car.step({3000.0f, 0.0f});
  EXPECT_GT(car.v, 5.0f);
  EXPECT_GT(car.last.forwardSlip, 0.0f);
  // Traction is limited by the curve: never more than the peak grip times the load.
  EXPECT_LE(car.last.forwardForce, car.load * 1.0001f);

  QuarterCar back;
  // One second of reverse torque. 800 / 0.35 is about 2286 N, just under the peak grip, so this
  // checks the signs in reverse rather than the traction limit.
  for (int i = 0; i < 50; ++i) back.step({-800.0f, 0.0f});
  EXPECT_LT(back.v, -1.0f);
  EXPECT_LT(back.wheel.rpm(), 0.0f);
}

TEST(WheelModel, BrakingShowsNegativeSlipAndStopsWithoutReversing) {
  struct Case {
    const char* name;
    float brake;
  };
  // At 0.35 m the first two brakes ask for about 857 N and 2286 N, both below the 2452.5 N of peak
  // grip, so the wheel can keep turning; 5000 N*m asks for about 14286 N and locks it. The last
  // two make sure that no product or sum in the brake path overflows into a NaN.
  const Case cases[] = {{"gentle", 300.0f},
                        {"firm", 800.0f},
                        {"locking", 5000.0f},
                        {"FLT_MAX", FLT_MAX},
                        {"infinite", std::numeric_limits<float>::infinity()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QuarterCar car;
    car.rollAt(15.0f);
    car.step({0.0f, c.brake});
    EXPECT_LT(car.last.forwardSlip, 0.0f);
    EXPECT_LT(car.last.forwardForce, 0.0f);
    // No jolt: the deceleration never exceeds the tyre's peak grip.
    EXPECT_GE(car.last.forwardForce, -car.load * 1.0001f);
    float prevV = car.v;
    // The cap of 1000 steps is 20 s, well above the roughly 4.4 s that 857 N needs to stop 250 kg
    // from 15 m/s. It keeps a brake that fails to stop the car from hanging the test.
    for (int i = 0; i < 1000 && car.v > 0.0f; ++i) {
      car.step({0.0f, c.brake});
      ASSERT_TRUE(std::isfinite(car.v) && std::isfinite(car.wheel.angularVelocity()));
      EXPECT_LE(car.v, prevV + 1e-4f);
      EXPECT_GE(car.wheel.angularVelocity(), 0.0f) << "the brake turned the wheel backwards";
      prevV = car.v;
    }
    // Two more seconds with the brake on: the car has to stay at rest, not rock back and forth as
    // the friction force changes sign around zero speed.
    for (int i = 0; i < 100; ++i) car.step({0.0f, c.brake});
    EXPECT_NEAR(car.v, 0.0f, 0.01f);
    EXPECT_NEAR(car.wheel.angularVelocity(), 0.0f, 0.05f);
  }
}

TEST(WheelModel, LockedWheelSlidesAtTheAsymptoteGrip) {
  QuarterCar car;
  car.rollAt(20.0f);
  car.step({0.0f, FLT_MAX});
  // Exactly zero, not merely small: a brake strong enough to stop the wheel within the step must
  // end at rest instead of overshooting into reverse.
  EXPECT_EQ(car.wheel.angularVelocity(), 0.0f);
  // A tread standing still on a moving road reads as slip -1, which lies past the asymptote slip
  // of 0.8, so the grip comes from the flat part of the curve.
  EXPECT_NEAR(car.last.forwardSlip, -1.0f, 0.01f);
  // forward curve (0.4, 1) -> (0.8, 0.5): a locked tyre at speed gives half the load
  EXPECT_NEAR(car.last.forwardForce, -0.5f * car.load, 0.02f * car.load);
}

TEST(WheelModel, BrakedWheelHoldsAgainstASlope) {
  QuarterCar car;
  const float slope = 10.0f * mathf::kDeg2Rad;
  car.load = car.mass * kG * std::cos(slope);
  // About 426 N for 10 degrees. Left alone it would move the car some 21 m in the 5 s simulated
  // below, against the 2 cm allowed. Friction that depends on slip alone needs some sliding to
  // produce force, so holding this still takes the low-speed sticking.
  const float downhill = -car.mass * kG * std::sin(slope);
  for (int i = 0; i < 250; ++i) car.step({0.0f, 2000.0f}, downhill);
  EXPECT_LT(std::fabs(car.x), 0.02f);
  EXPECT_LT(std::fabs(car.v), 0.01f);

  // Without the brake the car rolls away: rolling resistance is far weaker than the slope.
  QuarterCar free;
  free.load = car.load;
  // The slope alone would reach about 3.4 m/s in these 2 s, which leaves room for drag. This half
  // proves that the hold above comes from the brake and not from sticking that grips a free wheel
  // too hard.
  for (int i = 0; i < 100; ++i) free.step({0.0f, 0.0f}, downhill);
  EXPECT_LT(free.v, -1.0f);
}

TEST(WheelModel, ParkedWheelDoesNotCreep) {
  QuarterCar car;
  car.v = 0.02f;  // a nudge
  car.lat = -0.02f;
  // Ten seconds with no brake and no torque. At 0.02 m/s an unopposed car would drift 0.2 m, 40
  // times the distance allowed in x.
  for (int i = 0; i < 500; ++i) car.step({0.0f, 0.0f});
  EXPECT_LT(std::fabs(car.x), 0.005f);
  EXPECT_LT(std::fabs(car.v), 1e-3f);
  EXPECT_LT(std::fabs(car.lat), 1e-3f);
}

TEST(WheelModel, SidewaysSlipOpposesTheSlide) {
  // Each direction is tried with a strong slide and with a slow one, since the slow one may be
  // handled by the low-speed sticking rather than by the curve.
  for (float slide : {-3.0f, -0.1f, 0.1f, 3.0f}) {
    SCOPED_TRACE(slide);
    QuarterCar car;
    car.rollAt(10.0f);
    car.lat = slide;
    car.step({0.0f, 0.0f});
    EXPECT_EQ(car.last.sidewaysSlip > 0.0f, slide > 0.0f);
    // The two arguments are "force below zero" and "slide above zero", so the check demands
    // opposite signs, while the slip in the check before has to share the sign of the slide.
    EXPECT_EQ(car.last.sidewaysForce<0.0f, slide> 0.0f);
    for (int i = 0; i < 100; ++i) car.step({0.0f, 0.0f});
    EXPECT_NEAR(car.lat, 0.0f, 0.01f);  // grip takes the slide out, without ringing
  }
}

TEST(WheelModel, WheelspinTakesAwaySideGrip) {
  // Both cars move and slide alike; only the spin speed differs. A lower side force on the second
  // can therefore come only from forward slip using up the shared grip.
  QuarterCar grip, spin;
  grip.rollAt(10.0f);
  spin.rollAt(10.0f);
  grip.lat = spin.lat = 1.0f;
  spin.wheel.setAngularVelocity(30.0f / spin.settings.radius);  // tread at 30 m/s
  grip.step({0.0f, 0.0f});
  spin.step({0.0f, 0.0f});
  EXPECT_LT(std::fabs(spin.last.sidewaysForce), 0.5f * std::fabs(grip.last.sidewaysForce));
  // ... and the total stays inside the friction ellipse.
  const float fx = spin.last.forwardForce / spin.load, fy = spin.last.sidewaysForce / spin.load;
  EXPECT_LE(fx * fx + fy * fy, 1.0001f);
}

TEST(WheelModel, AirborneWheelSpinsUpAndBrakesToRest) {
  WheelModel wheel;
  WheelModelSettings s;
  for (int i = 0; i < 10; ++i) wheel.stepAirborne(s, {200.0f, 0.0f}, kDt);
  EXPECT_GT(wheel.rpm(), 100.0f);
  const float before = wheel.spinAngle();
  // No torque here, yet the angle has to move on, because it follows the spin the wheel already
  // has. The angle is in degrees and wraps into 0 up to but not including 360.
  wheel.stepAirborne(s, {0.0f, 0.0f}, kDt);
  EXPECT_NE(wheel.spinAngle(), before);
  EXPECT_GE(wheel.spinAngle(), 0.0f);
  EXPECT_LT(wheel.spinAngle(), 360.0f);
  wheel.stepAirborne(s, {0.0f, FLT_MAX}, kDt);
  EXPECT_EQ(wheel.angularVelocity(), 0.0f);
  // Repeated braking from rest catches a brake that picks its direction from a leftover or zero
  // spin and so drives the wheel.
  for (int i = 0; i < 10; ++i) wheel.stepAirborne(s, {0.0f, 50.0f}, kDt);
  EXPECT_EQ(wheel.angularVelocity(), 0.0f) << "a brake must not turn a stopped wheel";
}

TEST(WheelModel, BadInputsGiveFiniteResults) {
  const float nan = std::nanf("");
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* name;
    WheelDrive drive;
    WheelContact contact;
  };
  // Drives are motor torque then brake torque; contacts are load, forward speed, sideways speed,
  // mass. Finite rows such as FLT_MAX matter as much as NaN, because they can overflow only after
  // a multiplication inside the model.
  const Case cases[] = {
      {"nan torques", {nan, nan}, {2000.0f, 5.0f, 0.0f, 250.0f}},
      {"infinite torques", {inf, inf}, {2000.0f, 5.0f, 0.0f, 250.0f}},
      {"huge motor", {FLT_MAX, 0.0f}, {2000.0f, 5.0f, 0.0f, 250.0f}},
      {"nan contact", {100.0f, 0.0f}, {nan, nan, nan, nan}},
      {"infinite contact", {100.0f, 0.0f}, {inf, inf, -inf, inf}},
      {"zero load and mass", {100.0f, 10.0f}, {0.0f, 5.0f, 1.0f, 0.0f}},
      {"huge load", {0.0f, FLT_MAX}, {1e20f, 80.0f, -30.0f, 250.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WheelModel wheel;
    WheelModelSettings s;
    // The same wheel alternates between ground and air, so a spin speed spoiled by one path would
    // surface in the other. Twenty rounds also let torque pile up against kMaxSpin.
    for (int i = 0; i < 20; ++i) {
      const auto r = wheel.stepGrounded(s, c.drive, c.contact, kDt);
      ASSERT_TRUE(std::isfinite(r.forwardForce) && std::isfinite(r.sidewaysForce) &&
                  std::isfinite(r.forwardSlip) && std::isfinite(r.sidewaysSlip));
      ASSERT_TRUE(std::isfinite(wheel.angularVelocity()) && std::isfinite(wheel.spinAngle()));
      ASSERT_LE(std::fabs(wheel.angularVelocity()), WheelModel::kMaxSpin);
      wheel.stepAirborne(s, c.drive, kDt);
      ASSERT_TRUE(std::isfinite(wheel.angularVelocity()));
    }
  }
}

// ---- Sprung mass ------------------------------------------------------------------------

TEST(WheelModel, SprungMassBalancesTheCarAboutItsCentreOfMass) {
  struct Case {
    const char* name;
    std::vector<Vec3> wheels;
    Vec3 com;
    bool balances;  // the split can put the supports' centre exactly on the com
  };
  // Front pair first, then rear pair, each left before right, with +z pointing forward. Only x and
  // z matter to the balance; the height of the centre of mass is not checked.
  const std::vector<Vec3> car = {
      {-0.8f, 0, 1.3f}, {0.8f, 0, 1.3f}, {-0.8f, 0, -1.3f}, {0.8f, 0, -1.3f}};
  // The last two rows have no exact answer. Three wheels at (1, 1) put their centre there whatever
  // the split, and a centre of mass at z = 5 would need (5 + 1.3) / 2.6, about 2.42, on the front
  // axle and so a negative share at the rear. For these only non-negative shares that add up to
  // one are required.
  const Case cases[] = {
      {"centred", car, {0, -0.3f, 0}, true},
      {"nose heavy", car, {0, 0, 0.4f}, true},
      {"off to one side", car, {0.3f, 0, -0.2f}, true},
      {"three wheels", {{0, 0, 1.2f}, {-0.7f, 0, -1.0f}, {0.7f, 0, -1.0f}}, {0, 0, 0}, true},
      {"six wheels",
       {{-1, 0, 2}, {1, 0, 2}, {-1, 0, 0}, {1, 0, 0}, {-1, 0, -2}, {1, 0, -2}},
       {0, 0, 0.5f},
       true},
      {"a bike", {{0, 0, 0.7f}, {0, 0, -0.7f}}, {0, 0, 0.2f}, true},
      {"all in one spot", {{1, 0, 1}, {1, 0, 1}, {1, 0, 1}}, {0, 0, 0}, false},
      {"com outside the wheels", car, {0, 0, 5.0f}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<float> shares(c.wheels.size());
    WheelModel::distributeSprungMass(c.wheels.data(), int(c.wheels.size()), c.com, shares.data());
    // The shares add up to one, so these sums of share times position are already the supports'
    // centre and need no division.
    float sum = 0, mx = 0, mz = 0;
    for (size_t i = 0; i < shares.size(); ++i) {
      EXPECT_GE(shares[i], 0.0f);
      sum += shares[i];
      mx += shares[i] * c.wheels[i].x;
      mz += shares[i] * c.wheels[i].z;
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f);
    if (c.balances) {
      EXPECT_NEAR(mx, c.com.x, 1e-4f);
      EXPECT_NEAR(mz, c.com.z, 1e-4f);
    }
  }
  // The nose-heavy car puts more on its front wheels, evenly left and right.
  float shares[4];
  // Balance puts (0.4 + 1.3) / 2.6, about 0.65, on the front axle and 0.35 on the rear, roughly
  // 0.33 and 0.17 per wheel.
  WheelModel::distributeSprungMass(car.data(), 4, {0, 0, 0.4f}, shares);
  EXPECT_GT(shares[0], shares[2]);
  EXPECT_NEAR(shares[0], shares[1], 1e-6f);
}

// ---- Suspension --------------------------------------------------------------------------

TEST(WheelModel, SuspensionBalancesTheSprungWeightAtTheTarget) {
  SuspensionSpring sp;  // 35000 N/m, 4500 N*s/m, target 0.5
  const float travel = 0.2f, ms = 250.0f;
  // The target 0.5 of 0.2 m travel is 0.1 m of compression. There, at rest, the force has to equal
  // the sprung weight of 2452.5 N, which is what lets a parked car settle at the target.
  EXPECT_NEAR(WheelModel::suspensionForce(sp, travel, 0.1f, 0.0f, ms, kG, kDt), ms * kG, 1e-2f);
  // Stiffer below the target, softer above, never pulling.
  EXPECT_GT(WheelModel::suspensionForce(sp, travel, 0.15f, 0.0f, ms, kG, kDt), ms * kG);
  // Fully extended and still extending at 2 m/s, a linear spring and damper would come to 2452.5 -
  // 3500 - 9000 N. A tyre cannot pull on the ground, so the result is clamped to exactly zero.
  EXPECT_EQ(WheelModel::suspensionForce(sp, travel, 0.0f, -2.0f, ms, kG, kDt), 0.0f);
  // The damper adds with compression speed ...
  const float still = WheelModel::suspensionForce(sp, travel, 0.1f, 0.0f, ms, kG, kDt);
  // 4500 N*s/m times 0.5 m/s is 2250 N.
  EXPECT_NEAR(WheelModel::suspensionForce(sp, travel, 0.1f, 0.5f, ms, kG, kDt) - still, 2250.0f,
              1e-2f);
  // ... but never more than stopping the compression in one step would take.
  sp.damper = 1e9f;
  // Uncapped the damper would give 5e8 N; stopping 250 kg from 0.5 m/s within 0.02 s takes only
  // 6250 N. The earlier reading still serves as the baseline, since the damper adds nothing at
  // zero compression speed.
  EXPECT_NEAR(WheelModel::suspensionForce(sp, travel, 0.1f, 0.5f, ms, kG, kDt) - still,
              ms * 0.5f / kDt, 1.0f);
  sp.spring = std::nanf("");
  EXPECT_TRUE(std::isfinite(WheelModel::suspensionForce(sp, travel, 0.1f, 0.5f, ms, kG, kDt)));
}

// ---- Batched steps -----------------------------------------------------------------------

TEST(WheelModel, BatchedStepsMatchSingleStepsBitForBit) {
  // Six different wheels (more than one batch of lanes): sliding, sticking at a standstill,
  // locked by the brake, spinning up, a bad contact, and a degenerate curve.
  struct Case {
    const char* name;
    WheelModelSettings settings;
    float omega;
    WheelDrive drive;
    WheelContact contact;
  };
  // Different radii, masses and curves within one batch show that each lane uses its own settings
  // and not those of a neighbour.
  WheelModelSettings soft;
  soft.radius = 0.34f;
  soft.mass = 18.0f;
  soft.forward = {1.0f, 1.6f, 3.0f, 1.2f, 0.8f};
  WheelModelSettings degenerate;
  degenerate.sideways = {0.0f, 1.0f, 0.0f, 0.7f, 1.0f};
  const Case cases[] = {
      {"sliding in a bend", {}, 60.0f, {300.0f, 0.0f}, {3500.0f, 30.0f, 4.0f, 300.0f}},
      {"sticking at a standstill", soft, 0.0f, {0.0f, 50.0f}, {2500.0f, 0.05f, -0.1f, 250.0f}},
      {"locked by the brake", {}, 40.0f, {0.0f, FLT_MAX}, {3000.0f, 20.0f, 0.5f, 280.0f}},
      {"spinning up", soft, 5.0f, {1200.0f, 0.0f}, {2000.0f, 2.0f, 0.0f, 260.0f}},
      {"bad contact", {}, 10.0f, {NAN, NAN}, {NAN, INFINITY, NAN, -1.0f}},
      {"degenerate curve", degenerate, -8.0f, {-200.0f, 0.0f}, {3000.0f, -3.0f, 1.0f, 300.0f}},
  };
  constexpr int n = int(std::size(cases));
  WheelModel alone[n], batched[n];
  for (int i = 0; i < n; ++i) {
    // Twins start with the same spin and then evolve separately, so a difference in one step also
    // carries into the later ones.
    alone[i].setAngularVelocity(cases[i].omega);
    batched[i].setAngularVelocity(cases[i].omega);
  }
  // Comparing bits is stricter than comparing floats: it tells +0 from -0, and it lets identical
  // NaNs match where == would not.
  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  for (int step = 0; step < 20; ++step) {
    // Rebuilt each step with the same inputs and an empty result; only the wheels carry state
    // onwards. A job holds pointers to its wheel and settings, so both have to outlive the call.
    WheelStepJob jobs[n];
    for (int i = 0; i < n; ++i)
      jobs[i] = {&batched[i], &cases[i].settings, cases[i].drive, cases[i].contact, {}};
    WheelModel::stepGroundedBatch(jobs, n, kDt);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(cases[i].name);
      const WheelStepResult r =
          alone[i].stepGrounded(cases[i].settings, cases[i].drive, cases[i].contact, kDt);
      ASSERT_EQ(bits(jobs[i].result.forwardForce), bits(r.forwardForce)) << "step " << step;
      ASSERT_EQ(bits(jobs[i].result.sidewaysForce), bits(r.sidewaysForce)) << "step " << step;
      ASSERT_EQ(bits(jobs[i].result.forwardSlip), bits(r.forwardSlip)) << "step " << step;
      ASSERT_EQ(bits(jobs[i].result.sidewaysSlip), bits(r.sidewaysSlip)) << "step " << step;
      ASSERT_EQ(bits(batched[i].angularVelocity()), bits(alone[i].angularVelocity()));
      ASSERT_EQ(bits(batched[i].spinAngle()), bits(alone[i].spinAngle()));
    }
  }
}

// Random wheels, each kind of state a table row: every batch size from 1 to 7 (full
// batches, partial ones, several in a row) must give each wheel the bits stepGrounded
// gives it, step after step.
TEST(WheelModel, BatchedStepsMatchSingleStepsOnRandomWheels) {
  // A fixed seed gives the same wheels on every run, so a failing wheel and step can be
  // reproduced. Adding, removing or reordering draws changes every wheel that follows.
  uint64_t seed = 0x9e3779b97f4a7c15ull;
  auto next = [&] {  // splitmix64
    uint64_t z = (seed += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
  };
  auto uniform = [&](float lo, float hi) {
    // The top 53 bits scaled by 2^-53 give a double from 0 to just below 1. Rounding to float can
    // still reach 1, so hi itself is a possible result.
    return lo + (hi - lo) * float(double(next() >> 11) * 0x1.0p-53);
  };
  auto pick = [&](std::initializer_list<float> values) {
    return *(values.begin() + next() % values.size());
  };
  auto curve = [&](float slip) {
    WheelFrictionCurve c;
    // Kind 0 puts the peak at zero slip, kind 1 puts the asymptote at half the peak's slip so that
    // the points are out of order, kind 2 has no grip at all, and kind 3 is an ordinary curve.
    const int kind = int(next() % 4);
    c.extremumSlip = kind == 0 ? 0.0f : uniform(0.05f, 1.0f) * slip;
    c.extremumValue = uniform(0.3f, 2.0f);
    c.asymptoteSlip = kind == 1 ? c.extremumSlip * 0.5f : c.extremumSlip + uniform(0.0f, 3.0f);
    c.asymptoteValue = uniform(0.0f, 1.5f);
    c.stiffness = kind == 2 ? 0.0f : uniform(0.2f, 1.5f);
    return c;
  };

  struct Kind {
    const char* name;
    // Each pair is a low and a high bound. The omega range is used once for the starting spin; the
    // others are drawn afresh for each step.
    float omega[2], longSpeed[2], latSpeed[2], load[2], motor[2], brake[2];
    bool rolls = false;  // spins at exactly longSpeed / radius each step, without drag
  };
  const float big = 1e4f;
  const Kind kinds[] = {
      {"driving", {-5, 250}, {-2, 70}, {-8, 8}, {500, 8000}, {-300, 2500}, {0, 0}},
      {"zero load", {-300, 300}, {-60, 60}, {-20, 20}, {0, 0}, {-2000, 2000}, {0, 500}},
      {"braking hard", {0, 200}, {0, 60}, {-5, 5}, {1000, 6000}, {0, 0}, {2000, 20000}},
      {"reversing", {-150, 5}, {-25, 1}, {-6, 6}, {1000, 6000}, {-2500, 100}, {0, 200}},
      {"standstill", {-1, 1}, {-0.3f, 0.3f}, {-0.3f, 0.3f}, {1000, 6000}, {-50, 50}, {0, 100}},
      {"on the stick border",
       {-2, 2},
       {-0.6f, 0.6f},
       {-0.6f, 0.6f},
       {0, 5000},
       {-500, 500},
       {0, 50}},
      {"extremes",
       {-WheelModel::kMaxSpin, WheelModel::kMaxSpin},
       {-big, big},
       {-big, big},
       {0, 1e7f},
       {-1e9f, 1e9f},
       {0, 1e9f}},
      {"rolling freely", {0, 0}, {-3, 3}, {-1e-7f, 1e-7f}, {500, 6000}, {0, 0}, {0, 0}, true},
  };
  // Eight kinds of twelve make 96 wheels, and i / kPerKind gives the row: wheel 30 is in row 2,
  // "braking hard".
  constexpr int kPerKind = 12;
  constexpr int n = int(std::size(kinds)) * kPerKind;
  std::vector<WheelModelSettings> settings(n);
  std::vector<float> mass(n);
  WheelModel alone[n], batched[n];
  for (int i = 0; i < n; ++i) {
    WheelModelSettings& s = settings[i];
    s.radius = uniform(0.2f, 0.6f);
    s.mass = uniform(5.0f, 40.0f);
    s.dampingRate = uniform(0.0f, 1.0f);
    s.rollingResistance = uniform(0.0f, 0.05f);
    s.forward = curve(0.5f);
    s.sideways = curve(0.3f);
    // Two of the five entries are ordinary masses, the rest are zero, tiny or huge. Both uniform
    // calls run whichever entry is picked, so the number of draws stays the same.
    mass[i] = pick({0.0f, 0.01f, uniform(50.0f, 500.0f), uniform(50.0f, 500.0f), 1e6f});
    const Kind& k = kinds[i / kPerKind];
    if (k.rolls) s.dampingRate = s.rollingResistance = 0.0f;  // both slips stay tiny
    const float omega = uniform(k.omega[0], k.omega[1]);
    alone[i].setAngularVelocity(omega);
    batched[i].setAngularVelocity(omega);
  }

  auto bits = [](float f) { return std::bit_cast<uint32_t>(f); };
  std::vector<WheelStepJob> jobs(n);
  for (int step = 0; step < 24; ++step) {
    for (int i = 0; i < n; ++i) {
      const Kind& k = kinds[i / kPerKind];
      WheelDrive d{uniform(k.motor[0], k.motor[1]), uniform(k.brake[0], k.brake[1])};
      // Every fifth wheel gets an extreme brake and every seventh an extreme motor torque, so a
      // batch can mix them with ordinary lanes. The range checks keep rows meant to have no brake
      // or no load as they are. Wheel 35 gets both.
      if (i % 5 == 0 && k.brake[1] > 0.0f) d.brakeTorque = pick({FLT_MAX, INFINITY, 1e9f});
      if (i % 7 == 0 && k.load[1] > 0.0f) d.motorTorque = pick({-FLT_MAX, FLT_MAX});
      const WheelContact c{uniform(k.load[0], k.load[1]), uniform(k.longSpeed[0], k.longSpeed[1]),
                           uniform(k.latSpeed[0], k.latSpeed[1]), mass[i]};
      // Both twins are reset alike, and before the job runs, so only rounding and the tiny
      // sideways speed are left as slip.
      if (k.rolls) {
        alone[i].setAngularVelocity(c.longSpeed / settings[i].radius);
        batched[i].setAngularVelocity(c.longSpeed / settings[i].radius);
      }
      jobs[i] = {&batched[i], &settings[i], d, c, {}};
    }
    // Sizes run through 1 to 7 and start again. At size 5 the 96 wheels make 19 full calls and a
    // last one with a single wheel, which is why the count is capped at what is left.
    const int batch = 1 + step % 7;
    for (int first = 0; first < n; first += batch)
      WheelModel::stepGroundedBatch(&jobs[first], std::min(batch, n - first), kDt);
    for (int i = 0; i < n; ++i) {
      SCOPED_TRACE(kinds[i / kPerKind].name);
      // Inputs are read back from the job after the batch has run, so the batch must leave drive
      // and contact untouched.
      const WheelStepResult r =
          alone[i].stepGrounded(settings[i], jobs[i].drive, jobs[i].contact, kDt);
      const WheelStepResult& b = jobs[i].result;
      ASSERT_EQ(bits(b.forwardForce), bits(r.forwardForce)) << "wheel " << i << " step " << step;
      ASSERT_EQ(bits(b.sidewaysForce), bits(r.sidewaysForce)) << "wheel " << i << " step " << step;
      ASSERT_EQ(bits(b.forwardSlip), bits(r.forwardSlip)) << "wheel " << i << " step " << step;
      ASSERT_EQ(bits(b.sidewaysSlip), bits(r.sidewaysSlip)) << "wheel " << i << " step " << step;
      ASSERT_EQ(bits(batched[i].angularVelocity()), bits(alone[i].angularVelocity()))
          << "wheel " << i << " step " << step;
      ASSERT_EQ(bits(batched[i].spinAngle()), bits(alone[i].spinAngle()))
          << "wheel " << i << " step " << step;
    }
  }
}

TEST(WheelModel, BatchedStepWithABadStepLengthDoesNothing) {
  // One wheel serves all four step lengths on purpose: if any of them moved it, the exact
  // comparison with 12 would fail from then on.
  WheelModel wheel;
  wheel.setAngularVelocity(12.0f);
  const WheelModelSettings settings;
  for (float dt : {0.0f, -0.02f, NAN, INFINITY}) {
    WheelStepJob job{&wheel, &settings, {500.0f, 0.0f}, {3000.0f, 5.0f, 1.0f, 300.0f}, {}};
    job.result.forwardForce = 1.0f;  // overwritten with an empty result
    WheelModel::stepGroundedBatch(&job, 1, dt);
    EXPECT_EQ(job.result.forwardForce, 0.0f);
    EXPECT_EQ(job.result.sidewaysSlip, 0.0f);
    EXPECT_EQ(wheel.angularVelocity(), 12.0f);
  }
}

}  // namespace
}  // namespace racer
