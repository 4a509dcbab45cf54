#pragma once
// Button: runs its onClick bindings (and any listeners code added) when clicked.
// Clicks come from the UI module (pointer, touch, UiSystem::click, scripts).
#include <functional>
#include <vector>

#include "platform/scene/component.h"
#include "platform/ui/ui_binding.h"

namespace racer {

class Button : public Component {
 public:
  bool interactable = true;  ///< false: clicks are ignored
  std::vector<UiBinding> onClick;
  /// Listeners added by code at run time (not saved, not copied).
  std::vector<std::function<void()>> clickListeners;

  template <class V>
  void reflect(V& v) {
    v("interactable", interactable)("onClick", onClick);
  }
  RACER_REFLECT()

  /// Runs the bindings then the listeners (whether or not the button is interactable;
  /// the UI module checks that before calling).
  void invokeOnClick();
};

}  // namespace racer
