#include "platform/physics/wheel_model.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

namespace {

constexpr float kMaxAnchor = 0.05f;  // m: a stick that slid further than this lets go
constexpr float kMaxSlip = 1.0e6f;   // keeps the combined slip finite

float finiteOr(float v, float fallback) {
  return std::isfinite(v) ? v : fallback;
}

float motorOf(const WheelDrive& d) {
  if (!std::isfinite(d.motorTorque)) return 0.0f;
  return std::clamp(d.motorTorque, -WheelModel::kMaxTorque, WheelModel::kMaxTorque);
}

// Any brake up to FLT_MAX (and +inf) is a finite, very large holding torque.
float brakeOf(const WheelDrive& d) {
  const float b = d.brakeTorque;
  if (!(b > 0.0f)) return 0.0f;  // also NaN
  return b < WheelModel::kMaxTorque ? b : WheelModel::kMaxTorque;
}

float radiusOf(const WheelModelSettings& s) {
  return s.radius > 0.01f ? s.radius : 0.01f;
}

float inertiaOf(const WheelModelSettings& s) {
  const float r = radiusOf(s);
  const float m = s.mass > 0.1f ? s.mass : 0.1f;
  return 0.5f * m * r * r;
}

float nonNegative(float v) {
  return v > 0.0f && std::isfinite(v) ? v : 0.0f;
}

// Pulls omega towards zero by a resisting torque over h seconds, without reversing it.
// Returns the torque left over once the wheel has stopped (0 while it still turns).
float resist(float& omega, float torque, float inertia, float h) {
  const float stop = std::fabs(omega) * inertia / h;  // torque that stops it exactly
  if (torque >= stop) {
    omega = 0.0f;
    return torque - stop;
  }
  omega -= mathf::sign(omega) * torque * h / inertia;
  return 0.0f;
}

// Scales (fx, fy) into the ellipse with half-axes (ax, ay); true when it had to.
bool limitToEllipse(float& fx, float& fy, float ax, float ay) {
  if (!(ax > 0.0f)) fx = 0.0f;
  if (!(ay > 0.0f)) fy = 0.0f;
  const float qx = ax > 0.0f ? fx / ax : 0.0f;
  const float qy = ay > 0.0f ? fy / ay : 0.0f;
  const float q = qx * qx + qy * qy;
  if (q <= 1.0f) return false;
  const float k = 1.0f / std::sqrt(q);
  fx *= k;
  fy *= k;
  return true;
}

// |a| capped at |cap|, keeping a's sign (a and cap have the same sign here).
float capMagnitude(float a, float cap) {
  return std::fabs(a) <= std::fabs(cap) ? a : std::copysign(std::fabs(cap), a);
}

// A friction curve with the values its evaluation derives from the settings worked out
// once, for the tyre loop. value() gives exactly WheelFrictionCurve::evaluate.
struct PreparedCurve {
  PreparedCurve() = default;
  explicit PreparedCurve(const WheelFrictionCurve& c)
      : curve(c),
        xe(c.extremumSlip > 1e-4f ? c.extremumSlip : 1e-4f),
        fadeSpan(c.asymptoteSlip - xe) {}

  // For slip >= 0 (not NaN).
  float positive(float s) const {
    float v;
    if (s <= xe) {
      const float t = s / xe;
      v = curve.extremumValue * t * (2.0f - t);
    } else if (s >= curve.asymptoteSlip) {
      v = curve.asymptoteValue;
    } else {
      v = mathf::smoothStep(curve.extremumValue, curve.asymptoteValue, (s - xe) / fadeSpan);
    }
    return v * curve.stiffness;
  }

  float value(float slip) const {
    if (std::isnan(slip)) return 0.0f;
    const float v = positive(std::fabs(slip));
    return slip < 0.0f ? -v : v;
  }

  WheelFrictionCurve curve;
  float xe = 1e-4f;       // extremum slip, floored
  float fadeSpan = 0.0f;  // slip from the extremum to the asymptote
};

// The two curves of a tyre and the combined-slip force (see WheelModel::combinedForce).
struct CombinedCurves {
  CombinedCurves() = default;
  explicit CombinedCurves(const WheelModelSettings& s) : forward(s.forward), sideways(s.sideways) {}

  void coefficients(float forwardSlip, float sidewaysSlip, float& forwardCoef,
                    float& sidewaysCoef) const {
    forwardSlip = std::isnan(forwardSlip) ? 0.0f : std::clamp(forwardSlip, -kMaxSlip, kMaxSlip);
    sidewaysSlip = std::isnan(sidewaysSlip) ? 0.0f : std::clamp(sidewaysSlip, -kMaxSlip, kMaxSlip);
    const float ex = forward.xe;
    const float ey = sideways.xe;
    const float nx = forwardSlip / ex;
    const float ny = sidewaysSlip / ey;
    const float rho = std::sqrt(nx * nx + ny * ny);
    if (!(rho > 1e-6f)) {
      // Both slips tiny: the curves are linear there and the two directions independent.
      forwardCoef = forward.value(forwardSlip);
      sidewaysCoef = -sideways.value(sidewaysSlip);
      return;
    }
    forwardCoef = forward.positive(rho * ex) * (nx / rho);
    sidewaysCoef = -sideways.positive(rho * ey) * (ny / rho);
  }

  PreparedCurve forward;
  PreparedCurve sideways;
};

}  // namespace

void WheelModel::setAngularVelocity(float omega) {
  omega_ = std::isfinite(omega) ? std::clamp(omega, -kMaxSpin, kMaxSpin) : 0.0f;
}

float WheelModel::rpm() const {
  return omega_ * (60.0f / (2.0f * mathf::kPi));
}

void WheelModel::reset() {
  omega_ = 0.0f;
  anchorLong_ = 0.0f;
  anchorLat_ = 0.0f;
}

void WheelModel::advanceAngle(float dt) {
  spinDegrees_ += omega_ * dt * mathf::kRad2Deg;
  spinDegrees_ = mathf::repeat(spinDegrees_, 360.0f);
  if (spinDegrees_ >= 360.0f) spinDegrees_ = 0.0f;
}

void WheelModel::combinedForce(const WheelModelSettings& s, float forwardSlip, float sidewaysSlip,
                               float& forwardCoef, float& sidewaysCoef) {
  CombinedCurves(s).coefficients(forwardSlip, sidewaysSlip, forwardCoef, sidewaysCoef);
}

// One wheel's grounded step, cut into its set-up, its substeps and its wrap-up. What does
// not change over the step (the curves' derived values, inertia, the stick denominators)
// is worked out once in begin(). A batch of wheels runs its substeps side by side: each
// wheel's chain of substeps is one long run of dependent divisions and square roots, and
// several of them interleaved keep the processor busy where one alone would wait. Every
// wheel computes exactly what it would alone.
struct WheelModel::GroundedLane {
  // Returns false (and touches nothing) for an unusable dt.
  bool begin(WheelModel& wheel, const WheelModelSettings& s, const WheelDrive& drive,
             const WheelContact& c, float dt) {
    if (!(dt > 0.0f) || !std::isfinite(dt)) return false;
    model = &wheel;
    if (!std::isfinite(wheel.omega_)) wheel.omega_ = 0.0f;
    omega = wheel.omega_;
    spin = wheel.spinDegrees_;

    curves = CombinedCurves(s);
    r = radiusOf(s);
    inertia = inertiaOf(s);
    invI = 1.0f / inertia;
    m = std::isfinite(c.effectiveMass) && c.effectiveMass > 0.01f ? c.effectiveMass : 0.01f;
    invM = 1.0f / m;
    load = nonNegative(c.load);
    motor = motorOf(drive);
    brake = brakeOf(drive);
    rolling = nonNegative(s.rollingResistance) * load * r;
    damping = nonNegative(s.dampingRate);
    h = dt / float(kSubsteps);
    freeStickDen = h * (invM + r * r * invI);
    vx = finiteOr(c.longSpeed, 0.0f);
    vy = finiteOr(c.latSpeed, 0.0f);

    peakX = s.forward.peakValue() * load;
    peakY = s.sideways.peakValue() * load;

    // How much of the sticking model applies: all of it below kStaticSpeed, none above
    // twice that.
    const float speed = std::max({std::fabs(vx), std::fabs(vy), std::fabs(omega * r - vx)});
    stick = 1.0f - mathf::smoothStep(0.0f, 1.0f, (speed - kStaticSpeed) / kStaticSpeed);
    if (stick > 0.0f) {
      wheel.anchorLong_ =
          std::clamp(wheel.anchorLong_ + (omega * r - vx) * dt, -kMaxAnchor, kMaxAnchor);
      wheel.anchorLat_ = std::clamp(wheel.anchorLat_ + vy * dt, -kMaxAnchor, kMaxAnchor);
    } else {
      wheel.anchorLong_ = 0.0f;
      wheel.anchorLat_ = 0.0f;
    }
    const float anchorTime = std::max(kAnchorTime, dt);
    targetLong = -wheel.anchorLong_ / anchorTime;  // slip velocity to steer to (m/s)
    targetLat = -wheel.anchorLat_ / anchorTime;    // sideways speed to steer to (m/s)
    return true;
  }

  void substep() {
    omega += h * motor * invI;
    // Torque the brake still holds once the wheel has stopped (> 0: the wheel is locked).
    const float held = resist(omega, brake + rolling + damping * std::fabs(omega), inertia, h);
    const bool locked = omega == 0.0f && held > 0.0f;

    const float slipVel = omega * r - vx;  // tread over ground, + = driving
    const float den = std::max(std::fabs(vx), kSlipSpeedFloor);
    const float forwardSlip = slipVel / den;
    // den > 0: the plain arc tangent of the ratio, without atan2's quadrant handling.
    const float sidewaysSlip = std::atan(vy / den);
    sumSlipX += forwardSlip;
    sumSlipY += sidewaysSlip;

    // The forward force that takes the slip velocity to `target` within this substep.
    auto forwardStick = [&](float target) {
      const float e = slipVel - target;
      if (locked) {
        const float f = e * m / h;  // the brake holds the wheel: only the car moves
        if (std::fabs(f) * r <= held) return f;
        // The brake slips: the wheel turns against the torque it still holds.
        return (e + h * mathf::sign(f) * held * r * invI) / (h * (invM + r * r * invI));
      }
      return e / freeStickDen;
    };
    auto sidewaysStick = [&](float target) { return (target - vy) * m / h; };

    // Sliding model: the curves, never past sticking.
    float cx = 0.0f, cy = 0.0f;
    curves.coefficients(forwardSlip, sidewaysSlip, cx, cy);
    float fx = capMagnitude(cx * load, forwardStick(0.0f));
    float fy = capMagnitude(cy * load, sidewaysStick(0.0f));
    if (stick > 0.0f) {
      // Sticking: hold the anchor targets, up to the peak grip.
      float sx = forwardStick(targetLong);
      float sy = sidewaysStick(targetLat);
      limitToEllipse(sx, sy, peakX, peakY);
      stickFx += sx;
      stickFy += sy;
      fx += (sx - fx) * stick;
      fy += (sy - fy) * stick;
    }

    // Reaction on the spin; a locked wheel turns only by what the brake cannot hold.
    const float torque = fx * r;
    if (!locked) {
      omega -= h * torque * invI;
    } else if (std::fabs(torque) > held) {
      omega -= h * (torque - mathf::sign(torque) * held) * invI;
    }
    omega = std::clamp(omega, -kMaxSpin, kMaxSpin);
    spin += omega * h * mathf::kRad2Deg;

    vx += h * fx * invM;
    vy += h * fy * invM;
    sumFx += fx;
    sumFy += fy;
  }

  WheelStepResult finish() {
    WheelModel& wheel = *model;
    wheel.omega_ = omega;
    wheel.spinDegrees_ = spin;
    wheel.advanceAngle(0.0f);
    const float inv = 1.0f / float(kSubsteps);
    // A stick that needed the peak grip through the step is sliding: forget the anchor.
    float meanX = stickFx * inv, meanY = stickFy * inv;
    if (stick > 0.5f && limitToEllipse(meanX, meanY, 0.95f * peakX, 0.95f * peakY)) {
      wheel.anchorLong_ = 0.0f;
      wheel.anchorLat_ = 0.0f;
    }
    WheelStepResult out;
    out.forwardForce = sumFx * inv;
    out.sidewaysForce = sumFy * inv;
    out.forwardSlip = sumSlipX * inv;
    out.sidewaysSlip = sumSlipY * inv;
    return out;
  }

  WheelModel* model = nullptr;
  CombinedCurves curves;
  float omega = 0.0f, spin = 0.0f;
  float r = 0.0f, inertia = 0.0f, invI = 0.0f, m = 0.0f, invM = 0.0f, load = 0.0f;
  float motor = 0.0f, brake = 0.0f, rolling = 0.0f, damping = 0.0f, h = 0.0f;
  float freeStickDen = 0.0f;  // forward stick force denominator of a turning wheel
  float vx = 0.0f, vy = 0.0f;
  float peakX = 0.0f, peakY = 0.0f;
  float stick = 0.0f, targetLong = 0.0f, targetLat = 0.0f;
  float sumFx = 0.0f, sumFy = 0.0f, sumSlipX = 0.0f, sumSlipY = 0.0f;
  float stickFx = 0.0f, stickFy = 0.0f;
};

WheelStepResult WheelModel::stepGrounded(const WheelModelSettings& s, const WheelDrive& drive,
                                         const WheelContact& c, float dt) {
  GroundedLane lane;
  if (!lane.begin(*this, s, drive, c, dt)) return {};
  for (int k = 0; k < kSubsteps; ++k) lane.substep();
  return lane.finish();
}

void WheelModel::stepGroundedBatch(WheelStepJob* jobs, int count, float dt) {
  GroundedLane lanes[kBatchLanes];
  GroundedLane* live[kBatchLanes];
  for (int first = 0; first < count; first += kBatchLanes) {
    const int n = std::min(count - first, kBatchLanes);
    int used = 0;
    for (int i = 0; i < n; ++i) {
      WheelStepJob& job = jobs[first + i];
      job.result = {};
      lanes[i] = GroundedLane{};
      if (lanes[i].begin(*job.wheel, *job.settings, job.drive, job.contact, dt))
        live[used++] = &lanes[i];
    }
    for (int k = 0; k < kSubsteps; ++k)
      for (int i = 0; i < used; ++i) live[i]->substep();
    for (int i = 0, j = 0; i < n && j < used; ++i)
      if (live[j] == &lanes[i]) jobs[first + i].result = live[j++]->finish();
  }
}

void WheelModel::stepAirborne(const WheelModelSettings& s, const WheelDrive& drive, float dt) {
  anchorLong_ = 0.0f;
  anchorLat_ = 0.0f;
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;
  if (!std::isfinite(omega_)) omega_ = 0.0f;
  const float inertia = inertiaOf(s);
  omega_ += dt * motorOf(drive) / inertia;
  resist(omega_, brakeOf(drive) + nonNegative(s.dampingRate) * std::fabs(omega_), inertia, dt);
  omega_ = std::clamp(omega_, -kMaxSpin, kMaxSpin);
  advanceAngle(dt);
}

float WheelModel::suspensionForce(const SuspensionSpring& sp, float travel, float compression,
                                  float compressionSpeed, float sprungMass, float gravity,
                                  float dt) {
  const float k = nonNegative(sp.spring);
  const float c = nonNegative(sp.damper);
  const float x = finiteOr(compression, 0.0f);
  const float v = finiteOr(compressionSpeed, 0.0f);
  const float ms = nonNegative(sprungMass);
  const float target = mathf::clamp01(finiteOr(sp.targetPosition, 0.5f)) * nonNegative(travel);
  float damp = c * v;
  if (ms > 0.0f && dt > 0.0f) damp = capMagnitude(damp, ms * v / dt);
  const float f = k * (x - target) + ms * nonNegative(gravity) + damp;
  return f > 0.0f && std::isfinite(f) ? f : 0.0f;
}

void WheelModel::distributeSprungMass(const Vec3* points, int count, const Vec3& com,
                                      float* shares) {
  if (count <= 0) return;
  // Least-norm shares w with sum(w) = 1, sum(w * dx) = 0, sum(w * dz) = 0: w = A^T (A A^T)^-1 b
  // for the rows A = [1; dx; dz]. A tiny ridge keeps layouts that cannot balance exactly
  // (two wheels, wheels in a line) solvable; they get the closest split.
  double m[3][3] = {};
  for (int i = 0; i < count; ++i) {
    const double row[3] = {1.0, double(points[i].x - com.x), double(points[i].z - com.z)};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) m[a][b] += row[a] * row[b];
  }
  const double ridge = 1e-9 * (m[0][0] + m[1][1] + m[2][2]) + 1e-12;
  for (int a = 0; a < 3; ++a) m[a][a] += ridge;
  // Solve m * lambda = (1, 0, 0): lambda is the first column of m's inverse.
  const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
  const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
  const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
  const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
  double sum = 0.0;
  if (std::fabs(det) > 1e-300) {
    const double l0 = c00 / det, l1 = c01 / det, l2 = c02 / det;
    for (int i = 0; i < count; ++i) {
      const double w = l0 + l1 * (points[i].x - com.x) + l2 * (points[i].z - com.z);
      shares[i] = w > 0.0 ? float(w) : 0.0f;
      sum += shares[i];
    }
  }
  if (!(sum > 1e-6) || !std::isfinite(sum)) {
    for (int i = 0; i < count; ++i) shares[i] = 1.0f / float(count);
    return;
  }
  for (int i = 0; i < count; ++i) shares[i] = float(shares[i] / sum);
}

}  // namespace racer
