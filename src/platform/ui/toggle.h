#pragma once
// Toggle: an on/off switch. Its onValueChanged bindings run whenever isOn changes
// (through setIsOn, a click or a script), getting the new value unless the binding
// gives its own argument.
#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/ui_binding.h"

namespace racer {

class Toggle : public Component {
 public:
  bool interactable = true;  ///< false: clicks are ignored
  std::vector<UiBinding> onValueChanged;
  /// Listeners added by code at run time (not saved, not copied).
  std::vector<std::function<void(bool)>> valueListeners;

  template <class V>
  void reflect(V& v) {
    v("isOn", isOn_)("interactable", interactable)("onValueChanged", onValueChanged);
  }
  RACER_REFLECT()

  bool isOn() const { return isOn_; }
  /// Changes the value and, if it changed, runs the handlers (the registered operation
  /// "SetIsOn").
  void setIsOn(bool on);
  /// Changes the value without running the handlers (loading settings into the UI).
  void setIsOnWithoutNotify(bool on) { isOn_ = on; }

 private:
  bool isOn_ = true;
};

}  // namespace racer
