#pragma once
// WheelFrictionCurve: how much grip a tyre gives for a given slip.
//
// The curve maps a slip (see wheel_model.h for the forward and sideways slip
// definitions) to a force coefficient, the tyre force divided by the normal
// load on the wheel:
//
//        value
//          |     extremum
//          |     .-^-.
//          |   /       `-._______  asymptote (constant beyond)
//          |  /
//          | /
//          +------------------------- |slip|
//          0   extremumSlip  asymptoteSlip
//
//   0 .. extremumSlip        rises from (0, 0) to the extremum with zero slope at the top
//                            (a parabola: value = extremumValue * t * (2 - t), t = slip/extremumSlip)
//   extremumSlip .. asymptoteSlip   smoothstep (cubic Hermite, zero slope at both ends)
//   beyond asymptoteSlip     asymptoteValue
//
// The curve is odd: a negative slip gives the negative of the value for the
// positive slip. Everything is multiplied by `stiffness`. Degenerate data is
// tolerated: a non-positive extremumSlip acts as a tiny one, an asymptoteSlip
// at or below extremumSlip jumps straight to the asymptote value, a NaN slip
// gives 0 and an infinite one the asymptote value.
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

struct WheelFrictionCurve {
  float extremumSlip = 0.4f;    ///< slip where the grip peaks (slip units, > 0)
  float extremumValue = 1.0f;   ///< peak force / normal load (>= 0, about 0.5..2)
  float asymptoteSlip = 0.8f;   ///< slip from which the grip stays flat (> extremumSlip)
  float asymptoteValue = 0.5f;  ///< force / normal load when sliding (>= 0, usually < extremumValue)
  float stiffness = 1.0f;       ///< multiplier on the whole curve (>= 0; 1 = as authored, < 1 = slippery)

  /// Coefficient (force / load) for `slip`, odd in slip, times stiffness.
  float evaluate(float slip) const {
    if (std::isnan(slip)) return 0.0f;
    const float s = std::fabs(slip);
    const float xe = extremumSlip > 1e-4f ? extremumSlip : 1e-4f;
    float v;
    if (s <= xe) {
      const float t = s / xe;
      v = extremumValue * t * (2.0f - t);
    } else if (s >= asymptoteSlip) {
      v = asymptoteValue;
    } else {
      v = mathf::smoothStep(extremumValue, asymptoteValue, (s - xe) / (asymptoteSlip - xe));
    }
    v *= stiffness;
    return slip < 0.0f ? -v : v;
  }

  /// Largest coefficient anywhere on the curve (the peak, times stiffness).
  float peakValue() const {
    const float a = extremumValue > asymptoteValue ? extremumValue : asymptoteValue;
    return (a > 0.0f ? a : 0.0f) * (stiffness > 0.0f ? stiffness : 0.0f);
  }

  template <class V>
  void reflect(V& v) {
    v("extremumSlip", extremumSlip)("extremumValue", extremumValue)("asymptoteSlip", asymptoteSlip)(
        "asymptoteValue", asymptoteValue)("stiffness", stiffness);
  }
};

}  // namespace racer
