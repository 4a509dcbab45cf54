/*
 * Limits slider values to the current range and tells handlers about changes. User changes, given
 * directly or as a fraction, go through setValueFromUser, which relies on constrain.
 */
#include "platform/ui/slider.h"

#include <cmath>

#include "platform/math/mathf.h"

#include "platform/scene/reflect.h"

namespace racer {

float Slider::constrain(float v) const {
  const float lo = std::fmin(minValue, maxValue), hi = std::fmax(minValue, maxValue);
  if (std::isnan(v)) v = lo;
  // Rounding can leave a fractional range, so the limits are rounded inwards: in 0.4..2.6, 2.6
  // rounds to 3, then drops to 2.
  if (wholeNumbers) v = std::round(v);
  if (v < lo) v = wholeNumbers ? std::ceil(lo) : lo;
  if (v > hi) v = wholeNumbers ? std::floor(hi) : hi;
  return v;
}

bool Slider::setValueFromUser(float v) {
  const float before = value();
  value_ = constrain(v);
  if (value_ == before) return false;
  const float now = value_;
  invokeAll(onValueChanged, MethodArg(now));
  runListeners(valueListeners, "Slider", now);
  return true;
}

float Slider::normalizedValue() const {
  const float range = maxValue - minValue;
  return range == 0.0f ? 0.0f : (value() - minValue) / range;
}

bool Slider::setNormalizedValueFromUser(float t) {
  return setValueFromUser(minValue + (maxValue - minValue) * mathf::clamp01(t));
}

RACER_REFLECT_IMPL(Slider)

}  // namespace racer
