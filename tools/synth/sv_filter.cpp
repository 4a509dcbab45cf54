/*
 * Passes each sample through two linked integrators whose states carry over between calls, so
 * every signal needs its own filter.
 */
#include "sv_filter.h"

#include <algorithm>
#include <cmath>

namespace racer::synth {

SvFilter::Out SvFilter::process(double x, double hz, double q) {
  // Trapezoidal (zero-delay feedback) form: stays well behaved under fast sweeps.
  const double f = std::clamp(hz, 10.0, rate_ * 0.45);
  const double g = std::tan(3.141592653589793 * f / rate_);
  const double k = 1.0 / std::max(q, 0.05);
  const double a1 = 1.0 / (1.0 + g * (g + k));
  const double a2 = g * a1;
  const double a3 = g * a2;
  const double v3 = x - ic2_;
  const double v1 = a1 * ic1_ + a2 * v3;
  const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
  ic1_ = 2.0 * v1 - ic1_;
  ic2_ = 2.0 * v2 - ic2_;
  return {v2, v1, x - k * v1 - v2};
}

}  // namespace racer::synth
