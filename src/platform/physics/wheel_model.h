#pragma once
// WheelModel: the physics of one tyre and its spin, free of any scene or
// physics-world type so that it can be stepped and tested on its own. The
// WheelCollider (wheel_collider.h) feeds it the contact each physics step and
// applies the forces it returns to the car's rigid body.
//
// Frames and signs
//   forward   the wheel's rolling direction on the ground plane (+ = where the car goes
//             when the wheel turns forward)
//   sideways  the wheel's right on the ground plane
//   omega     spin (rad/s), + = rolling forward
//   speeds    velocity of the car's material point at the contact patch relative to the
//             ground, split into longSpeed (along forward) and latSpeed (along sideways)
//
// Slip definitions
//   forwardSlip  = (omega * r - longSpeed) / max(|longSpeed|, kSlipSpeedFloor)
//                  the longitudinal slip ratio: > 0 when the tread runs faster than the
//                  ground under it (wheelspin, driving), < 0 when it runs slower (braking,
//                  a locked wheel reads -1 at speed). The 1 m/s floor keeps it finite at a
//                  standstill.
//   sidewaysSlip = atan(latSpeed / max(|longSpeed|, kSlipSpeedFloor))   (radians)
//                  the slip angle: > 0 when the patch slides to the wheel's right.
//
// Tyre force (each substep)
//   The two slips are normalised by their curves' extremum slips, nx and ny, and
//   combined, rho = |(nx, ny)|. Forward force = forward.evaluate(rho * extremumSlip)
//   * nx / rho * load, sideways force = -sideways.evaluate(rho * extremumSlip) * ny / rho
//   * load. A wheel spinning or locked far past its peak therefore loses its side grip
//   (power slides, handbrake turns) and the total stays inside the friction ellipse of
//   the two peaks.
//   No force is ever larger than the one that would bring the slip velocity to zero
//   within the substep (given the wheel's inertia and the mass the tyre pushes on), so
//   stiff curves, heavy loads and tiny speeds cannot make the tyre ring or explode.
//
// Spin (each substep)
//   omega += h * motorTorque / I                        I = mass * r^2 / 2
//   brake, rolling resistance (rollingResistance * load * r) and viscous damping
//   (dampingRate * |omega|) pull omega towards 0 and stop there: a brake never reverses
//   the wheel, and a brake that holds more than the tyre can push locks the wheel as a
//   constraint (any brake torque up to FLT_MAX acts the same as a large finite one).
//   The tyre's reaction torque -forwardForce * r acts on the spin, capped by what a
//   locked brake can hold.
//
// Low-speed grip
//   Below about kStaticSpeed of patch sliding, the tyre behaves as static friction: the
//   force is the one that makes the patch stick, plus a correction that pulls back the
//   distance it slid while sticking (a "tread anchor"), up to the curves' peak grip. A
//   braked car on a slope or a parked car on flat ground then holds still instead of
//   creeping. Between kStaticSpeed and 2 * kStaticSpeed the two regimes blend.
#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/vec3.h"
#include "platform/physics/wheel_friction_curve.h"

namespace racer {

/// Suspension spring and damper of a wheel.
struct SuspensionSpring {
  float spring = 35000.0f;      ///< stiffness (N/m, > 0)
  float damper = 4500.0f;       ///< damping (N*s/m, >= 0)
  float targetPosition = 0.5f;  ///< where along the travel the car rests under its own weight
                                ///< (0 = fully extended .. 1 = fully compressed)

  template <class V>
  void reflect(V& v) {
    v("spring", spring)("damper", damper)("targetPosition", targetPosition);
  }
};

/// What the tyre needs to know about itself (copied from the wheel's settings).
struct WheelModelSettings {
  float radius = 0.5f;               ///< m, > 0
  float mass = 20.0f;                ///< wheel mass (kg, > 0); spin inertia = mass * radius^2 / 2
  float dampingRate = 0.25f;         ///< viscous drag on the spin (N*m per rad/s, >= 0)
  float rollingResistance = 0.015f;  ///< rolling resistance torque / (load * radius) (0..0.1)
  WheelFrictionCurve forward{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
  WheelFrictionCurve sideways{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
};

/// The contact for one physics step, in the wheel's ground frame.
struct WheelContact {
  float load = 0.0f;           ///< normal load pressing the tyre on the ground (N, >= 0)
  float longSpeed = 0.0f;      ///< patch velocity over the ground along forward (m/s)
  float latSpeed = 0.0f;       ///< patch velocity over the ground along sideways (m/s)
  float effectiveMass = 1.0f;  ///< mass the tyre accelerates at the patch (kg, > 0): the
                               ///< wheel's share of the car
};

/// Driver inputs for one step.
struct WheelDrive {
  float motorTorque = 0.0f;  ///< N*m, + drives forward
  float brakeTorque = 0.0f;  ///< N*m, >= 0 (any value up to FLT_MAX; NaN counts as 0)
};

/// What one grounded step produced.
struct WheelStepResult {
  float forwardForce = 0.0f;   ///< mean tyre force on the car along forward over the step (N)
  float sidewaysForce = 0.0f;  ///< mean tyre force on the car along sideways (N)
  float forwardSlip = 0.0f;    ///< mean forward slip over the substeps (see above)
  float sidewaysSlip = 0.0f;   ///< mean sideways slip (rad)
};

class WheelModel;

/// One wheel's share of a batched grounded step (WheelModel::stepGroundedBatch).
struct WheelStepJob {
  WheelModel* wheel = nullptr;                   ///< the wheel to step (not null)
  const WheelModelSettings* settings = nullptr;  ///< its settings (not null)
  WheelDrive drive;
  WheelContact contact;
  WheelStepResult result;  ///< written by the step
};

class WheelModel {
 public:
  static constexpr int kSubsteps = 8;             ///< tyre/spin substeps per physics step
  static constexpr float kSlipSpeedFloor = 1.0f;  ///< m/s, denominator floor of the slips
  static constexpr float kStaticSpeed = 0.25f;    ///< m/s, below this the tyre sticks
  static constexpr float kAnchorTime = 0.1f;      ///< s, time to pull back a sticking slide
  static constexpr float kMaxSpin = 2000.0f;      ///< rad/s, spin limit (about 19 000 rpm)
  static constexpr float kMaxTorque = 1.0e9f;     ///< N*m, inputs are clamped to this
  static constexpr int kBatchLanes = 4;           ///< wheels a batched step runs side by side

  /// Advances one physics step of `dt` seconds with the tyre on the ground.
  WheelStepResult stepGrounded(const WheelModelSettings& settings, const WheelDrive& drive,
                               const WheelContact& contact, float dt);
  /// stepGrounded for `count` different wheels, each with exactly the result and state it
  /// would get alone; their substeps are interleaved, which is quicker than stepping them
  /// one after another.
  static void stepGroundedBatch(WheelStepJob* jobs, int count, float dt);
  /// Advances one step with the wheel in the air: motor, brake and damping only.
  void stepAirborne(const WheelModelSettings& settings, const WheelDrive& drive, float dt);

  /// Spin (rad/s, + forward).
  float angularVelocity() const { return omega_; }
  void setAngularVelocity(float omega);
  /// Revolutions per minute, + forward.
  float rpm() const;
  /// Accumulated spin angle about the axle (degrees, wrapped to [0, 360)).
  float spinAngle() const { return spinDegrees_; }
  /// Back to rest: no spin, no anchor.
  void reset();

  /// Suspension force (N, >= 0) along the suspension axis for a compression (m, 0 = fully
  /// extended .. travel = fully compressed) changing at compressionSpeed (m/s, + = compressing).
  /// The spring is preloaded with the wheel's sprung weight, so that the car settles at
  /// targetPosition; the damper never pushes harder than stopping the compression within
  /// one step would need, and the force never pulls.
  /// Inline: every wheel works it out every step, and the call cost more than the sum.
  static float suspensionForce(const SuspensionSpring& spring, float travel, float compression,
                               float compressionSpeed, float sprungMass, float gravity, float dt) {
    const auto nonNegative = [](float v) { return v > 0.0f && std::isfinite(v) ? v : 0.0f; };
    const auto finiteOr = [](float v, float fallback) { return std::isfinite(v) ? v : fallback; };
    const float k = nonNegative(spring.spring);
    const float c = nonNegative(spring.damper);
    const float x = finiteOr(compression, 0.0f);
    const float v = finiteOr(compressionSpeed, 0.0f);
    const float ms = nonNegative(sprungMass);
    const float target =
        mathf::clamp01(finiteOr(spring.targetPosition, 0.5f)) * nonNegative(travel);
    float damp = c * v;
    if (ms > 0.0f && dt > 0.0f) {
      // At most what stops the compression within the step.
      const float cap = ms * v / dt;
      damp = std::fabs(damp) <= std::fabs(cap) ? damp : std::copysign(std::fabs(cap), damp);
    }
    const float f = k * (x - target) + ms * nonNegative(gravity) + damp;
    return f > 0.0f && std::isfinite(f) ? f : 0.0f;
  }

  /// Combined-slip tyre force coefficients (force / load) along forward and sideways for
  /// the two slips (see the header comment).
  static void combinedForce(const WheelModelSettings& settings, float forwardSlip,
                            float sidewaysSlip, float& forwardCoef, float& sidewaysCoef);

  /// Splits a body's mass over wheels at `points` (body frame) so that their supporting
  /// forces balance about `centerOfMass` in x and z (y is ignored): the most even split that
  /// does, without negative shares. Writes `count` shares summing to 1 (count >= 1).
  static void distributeSprungMass(const Vec3* points, int count, const Vec3& centerOfMass,
                                   float* shares);

 private:
  struct GroundedLane;
  void advanceAngle(float dt);

  float omega_ = 0.0f;
  float spinDegrees_ = 0.0f;
  float anchorLong_ = 0.0f;  // distance the tread slid along forward while sticking (m)
  float anchorLat_ = 0.0f;   // distance the patch slid sideways while sticking (m)
};

}  // namespace racer
