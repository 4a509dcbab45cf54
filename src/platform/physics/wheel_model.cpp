#include "platform/physics/wheel_model.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// Four lanes of floats and the scalar operations of this file on them. Each helper does
// per lane exactly what its scalar counterpart does (the same correctly rounded
// operations in the same order, NaN and signed zeros included), so a lane gives the bits
// the scalar code gives.
using F4 = __m128;

inline F4 add(F4 a, F4 b) {
  return _mm_add_ps(a, b);
}
inline F4 sub(F4 a, F4 b) {
  return _mm_sub_ps(a, b);
}
inline F4 mul(F4 a, F4 b) {
  return _mm_mul_ps(a, b);
}
inline F4 div(F4 a, F4 b) {
  return _mm_div_ps(a, b);
}
inline F4 splat(float v) {
  return _mm_set1_ps(v);
}
// mask ? a : b, per lane.
inline F4 select(F4 mask, F4 a, F4 b) {
  return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b));
}
inline F4 signBits() {
  return _mm_set1_ps(-0.0f);
}
inline F4 abs4(F4 v) {
  return _mm_andnot_ps(signBits(), v);
}
inline F4 neg4(F4 v) {
  return _mm_xor_ps(v, signBits());
}
// std::max(a, b) is (a < b) ? b : a, which is MAXPS with its operands swapped; the same
// for std::min and MINPS.
inline F4 max4(F4 a, F4 b) {
  return _mm_max_ps(b, a);
}
inline F4 min4(F4 a, F4 b) {
  return _mm_min_ps(b, a);
}
// std::clamp (libstdc++: min(max(v, lo), hi)).
inline F4 clamp4(F4 v, F4 lo, F4 hi) {
  return min4(max4(v, lo), hi);
}
// mathf::clamp01: v < 0 ? 0 : (v > 1 ? 1 : v).
inline F4 clamp01x4(F4 v) {
  const F4 one = splat(1.0f);
  return _mm_andnot_ps(_mm_cmplt_ps(v, _mm_setzero_ps()), select(_mm_cmpgt_ps(v, one), one, v));
}
// mathf::sign: +1 for v >= 0, -1 otherwise (also NaN).
inline F4 sign4(F4 v) {
  return select(_mm_cmpge_ps(v, _mm_setzero_ps()), splat(1.0f), splat(-1.0f));
}
// isnan(v) ? 0 : v.
inline F4 zeroNaN4(F4 v) {
  return _mm_and_ps(_mm_cmpord_ps(v, v), v);
}
// capMagnitude.
inline F4 capMagnitude4(F4 a, F4 cap) {
  const F4 c = abs4(cap);
  return select(_mm_cmple_ps(abs4(a), c), a, _mm_or_ps(c, _mm_and_ps(a, signBits())));
}
// limitToEllipse (without its return value).
inline void limitToEllipse4(F4& fx, F4& fy, F4 ax, F4 ay) {
  const F4 zero = _mm_setzero_ps();
  const F4 okX = _mm_cmpgt_ps(ax, zero);
  const F4 okY = _mm_cmpgt_ps(ay, zero);
  fx = _mm_and_ps(okX, fx);
  fy = _mm_and_ps(okY, fy);
  const F4 qx = _mm_and_ps(okX, div(fx, ax));
  const F4 qy = _mm_and_ps(okY, div(fy, ay));
  const F4 q = add(mul(qx, qx), mul(qy, qy));
  const F4 inside = _mm_cmple_ps(q, splat(1.0f));
  const F4 k = div(splat(1.0f), _mm_sqrt_ps(q));
  fx = select(inside, fx, mul(fx, k));
  fy = select(inside, fy, mul(fy, k));
}
#endif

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

#if defined(__SSE2__)
  // positive() for four curves at once.
  struct Lanes {
    F4 xe, extremumValue, asymptoteSlip, asymptoteValue, stiffness, fadeSpan;

    F4 positive(F4 s) const {
      const F4 t = div(s, xe);
      const F4 rising = mul(mul(extremumValue, t), sub(splat(2.0f), t));
      const F4 c = clamp01x4(div(sub(s, xe), fadeSpan));
      const F4 fading =
          add(extremumValue, mul(sub(asymptoteValue, extremumValue),
                                 mul(mul(c, c), sub(splat(3.0f), mul(splat(2.0f), c)))));
      const F4 v = select(_mm_cmple_ps(s, xe), rising,
                          select(_mm_cmpge_ps(s, asymptoteSlip), asymptoteValue, fading));
      return mul(v, stiffness);
    }
  };
  static Lanes gather(const PreparedCurve& a, const PreparedCurve& b, const PreparedCurve& c,
                      const PreparedCurve& d) {
    auto lanes = [&](auto get) { return _mm_setr_ps(get(a), get(b), get(c), get(d)); };
    return {lanes([](const PreparedCurve& p) { return p.xe; }),
            lanes([](const PreparedCurve& p) { return p.curve.extremumValue; }),
            lanes([](const PreparedCurve& p) { return p.curve.asymptoteSlip; }),
            lanes([](const PreparedCurve& p) { return p.curve.asymptoteValue; }),
            lanes([](const PreparedCurve& p) { return p.curve.stiffness; }),
            lanes([](const PreparedCurve& p) { return p.fadeSpan; })};
  }
#endif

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

#if defined(__SSE2__)
  // All the substeps of four lanes at once, each lane exactly as substep() runs it. The
  // lanes must be distinct unless they are only read (see stepGroundedBatch).
  static void substeps4(GroundedLane* const* lanes, int live);
#endif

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

#if defined(__SSE2__)
static_assert(WheelModel::kBatchLanes == 4, "the batch runs in SSE lanes of four floats");

void WheelModel::GroundedLane::substeps4(GroundedLane* const* l, int live) {
#define RACER_LANES(field) _mm_setr_ps(l[0]->field, l[1]->field, l[2]->field, l[3]->field)
  const F4 zero = _mm_setzero_ps();
  const F4 h = RACER_LANES(h), r = RACER_LANES(r), m = RACER_LANES(m);
  const F4 inertia = RACER_LANES(inertia), invI = RACER_LANES(invI), invM = RACER_LANES(invM);
  const F4 load = RACER_LANES(load), damping = RACER_LANES(damping);
  const F4 freeStickDen = RACER_LANES(freeStickDen);
  const F4 stick = RACER_LANES(stick), targetLong = RACER_LANES(targetLong);
  const F4 targetLat = RACER_LANES(targetLat);
  const F4 peakX = RACER_LANES(peakX), peakY = RACER_LANES(peakY);
  // Values substep() works out afresh each time, the same each time.
  const F4 spinUp = mul(mul(h, RACER_LANES(motor)), invI);  // h * motor * invI
  const F4 brakeAndRolling = add(RACER_LANES(brake), RACER_LANES(rolling));
  const F4 lockedDen = mul(h, add(invM, mul(mul(r, r), invI)));  // h * (invM + r * r * invI)
  const PreparedCurve::Lanes fwd = PreparedCurve::gather(
      l[0]->curves.forward, l[1]->curves.forward, l[2]->curves.forward, l[3]->curves.forward);
  const PreparedCurve::Lanes side = PreparedCurve::gather(
      l[0]->curves.sideways, l[1]->curves.sideways, l[2]->curves.sideways, l[3]->curves.sideways);

  F4 omega = RACER_LANES(omega), spin = RACER_LANES(spin);
  F4 vx = RACER_LANES(vx), vy = RACER_LANES(vy);
  F4 sumFx = RACER_LANES(sumFx), sumFy = RACER_LANES(sumFy);
  F4 sumSlipX = RACER_LANES(sumSlipX), sumSlipY = RACER_LANES(sumSlipY);
  F4 stickFx = RACER_LANES(stickFx), stickFy = RACER_LANES(stickFy);
#undef RACER_LANES

  const F4 sticking = _mm_cmpgt_ps(stick, zero);
  const bool anySticking = _mm_movemask_ps(sticking) != 0;
  const F4 maxSpin = splat(kMaxSpin), minSpin = splat(-kMaxSpin);
  const F4 maxSlip = splat(kMaxSlip), minSlip = splat(-kMaxSlip);

  for (int k = 0; k < kSubsteps; ++k) {
    omega = add(omega, spinUp);
    // resist(): brake, rolling resistance and damping.
    F4 held;
    {
      const F4 absOmega = abs4(omega);
      const F4 torque = add(brakeAndRolling, mul(damping, absOmega));
      const F4 stop = div(mul(absOmega, inertia), h);
      const F4 stops = _mm_cmpge_ps(torque, stop);
      held = _mm_and_ps(stops, sub(torque, stop));
      omega = _mm_andnot_ps(stops, sub(omega, div(mul(mul(sign4(omega), torque), h), inertia)));
    }
    const F4 locked = _mm_and_ps(_mm_cmpeq_ps(omega, zero), _mm_cmpgt_ps(held, zero));
    const bool anyLocked = _mm_movemask_ps(locked) != 0;

    const F4 slipVel = sub(mul(omega, r), vx);
    const F4 den = max4(abs4(vx), splat(kSlipSpeedFloor));
    const F4 forwardSlip = div(slipVel, den);
    alignas(16) float ratio[4];
    _mm_store_ps(ratio, div(vy, den));
    const F4 sidewaysSlip = _mm_setr_ps(std::atan(ratio[0]), std::atan(ratio[1]),
                                        std::atan(ratio[2]), std::atan(ratio[3]));
    sumSlipX = add(sumSlipX, forwardSlip);
    sumSlipY = add(sumSlipY, sidewaysSlip);

    auto forwardStick = [&](F4 target) {
      const F4 e = sub(slipVel, target);
      const F4 turning = div(e, freeStickDen);
      if (!anyLocked) return turning;
      const F4 f = div(mul(e, m), h);
      const F4 holds = _mm_cmple_ps(mul(abs4(f), r), held);
      const F4 slips = div(add(e, mul(mul(mul(mul(h, sign4(f)), held), r), invI)), lockedDen);
      return select(locked, select(holds, f, slips), turning);
    };
    auto sidewaysStick = [&](F4 target) { return div(mul(sub(target, vy), m), h); };

    // CombinedCurves::coefficients: the positive() of the tiny-slip branch and of the
    // combined one run as one, on the argument each lane needs.
    F4 cx, cy;
    {
      const F4 sx = zeroNaN4(clamp4(forwardSlip, minSlip, maxSlip));
      const F4 sy = zeroNaN4(clamp4(sidewaysSlip, minSlip, maxSlip));
      const F4 nx = div(sx, fwd.xe);
      const F4 ny = div(sy, side.xe);
      const F4 rho = _mm_sqrt_ps(add(mul(nx, nx), mul(ny, ny)));
      const F4 combined = _mm_cmpgt_ps(rho, splat(1e-6f));
      const F4 px = fwd.positive(select(combined, mul(rho, fwd.xe), abs4(sx)));
      const F4 py = side.positive(select(combined, mul(rho, side.xe), abs4(sy)));
      const F4 negX = _mm_and_ps(_mm_cmplt_ps(sx, zero), signBits());
      const F4 negY = _mm_and_ps(_mm_cmplt_ps(sy, zero), signBits());
      cx = select(combined, mul(px, div(nx, rho)), _mm_xor_ps(px, negX));
      cy = select(combined, mul(neg4(py), div(ny, rho)), neg4(_mm_xor_ps(py, negY)));
    }

    F4 fx = capMagnitude4(mul(cx, load), forwardStick(zero));
    F4 fy = capMagnitude4(mul(cy, load), sidewaysStick(zero));
    if (anySticking) {
      F4 sx = forwardStick(targetLong);
      F4 sy = sidewaysStick(targetLat);
      limitToEllipse4(sx, sy, peakX, peakY);
      stickFx = select(sticking, add(stickFx, sx), stickFx);
      stickFy = select(sticking, add(stickFy, sy), stickFy);
      fx = select(sticking, add(fx, mul(sub(sx, fx), stick)), fx);
      fy = select(sticking, add(fy, mul(sub(sy, fy), stick)), fy);
    }

    const F4 torque = mul(fx, r);
    const F4 free = sub(omega, mul(mul(h, torque), invI));
    const F4 beyond = sub(omega, mul(mul(h, sub(torque, mul(sign4(torque), held))), invI));
    omega = select(locked, select(_mm_cmpgt_ps(abs4(torque), held), beyond, omega), free);
    omega = clamp4(omega, minSpin, maxSpin);
    spin = add(spin, mul(mul(omega, h), splat(mathf::kRad2Deg)));

    vx = add(vx, mul(mul(h, fx), invM));
    vy = add(vy, mul(mul(h, fy), invM));
    sumFx = add(sumFx, fx);
    sumFy = add(sumFy, fy);
  }

  alignas(16) float out[10][4];
  const F4 state[10] = {omega, spin, vx, vy, sumFx, sumFy, sumSlipX, sumSlipY, stickFx, stickFy};
  for (int f = 0; f < 10; ++f) _mm_store_ps(out[f], state[f]);
  for (int i = 0; i < live; ++i) {
    GroundedLane& g = *l[i];
    g.omega = out[0][i];
    g.spin = out[1][i];
    g.vx = out[2][i];
    g.vy = out[3][i];
    g.sumFx = out[4][i];
    g.sumFy = out[5][i];
    g.sumSlipX = out[6][i];
    g.sumSlipY = out[7][i];
    g.stickFx = out[8][i];
    g.stickFy = out[9][i];
  }
}
#endif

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
#if defined(__SSE2__)
    if (used > 0) {
      // Lanes left over run a copy of the first one; their results are dropped.
      for (int i = used; i < kBatchLanes; ++i) live[i] = live[0];
      GroundedLane::substeps4(live, used);
    }
#else
    for (int k = 0; k < kSubsteps; ++k)
      for (int i = 0; i < used; ++i) live[i]->substep();
#endif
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
