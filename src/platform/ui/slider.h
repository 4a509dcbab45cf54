#pragma once
// Slider: a value between minValue and maxValue (whole numbers only when
// wholeNumbers is set). Every setter clamps and rounds. Only changes made by the
// player (a drag, UiSystem::setSlider, a script) or through setValueFromUser run
// the onValueChanged bindings, and only when the value actually changes; setValue
// from game code is silent (loading settings into the UI must not write them back).
// Bindings get the new value unless they give their own argument.
#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/ui_binding.h"

namespace racer {

class Slider : public Component {
 public:
  float minValue = 0.0f;      ///< lowest value
  float maxValue = 1.0f;      ///< highest value (>= minValue)
  bool wholeNumbers = false;  ///< round to whole numbers
  bool interactable = true;   ///< false: the player cannot move it
  std::vector<UiBinding> onValueChanged;
  /// Listeners added by code at run time (not saved, not copied).
  std::vector<std::function<void(float)>> valueListeners;

  template <class V>
  void reflect(V& v) {
    v("minValue", minValue)("maxValue", maxValue)("wholeNumbers", wholeNumbers)("value", value_)(
        "interactable", interactable)("onValueChanged", onValueChanged);
  }
  RACER_REFLECT()

  /// The value, within the current range.
  float value() const { return constrain(value_); }
  /// Sets the value (clamped, rounded) without running handlers.
  void setValue(float v) { value_ = constrain(v); }
  /// Sets the value as the player would: handlers run when it changes. Returns whether it changed.
  bool setValueFromUser(float v);
  /// The value as a fraction of the range (0..1; 0 for an empty range).
  float normalizedValue() const;
  bool setNormalizedValueFromUser(float t);
  /// The registered operation "SetValue": setValueFromUser for callers by name.
  void changeValue(float v) { setValueFromUser(v); }

  /// Clamps to [minValue, maxValue] and rounds when wholeNumbers.
  float constrain(float v) const;

 private:
  float value_ = 0.0f;
};

}  // namespace racer
