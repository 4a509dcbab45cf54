#pragma once
// UiBinding: "call this operation on that component", authored with a widget
// (a button's onClick, a slider's onValueChanged, an event trigger entry):
//   {"target": {"ref": 12, "type": "Vek_GarageManager"}, "method": "NextCar"}
//   {"target": {"ref": 12, "type": "Vek_GarageManager"}, "method": "SelectCar", "argument": 2}
// Calling it goes through TypeRegistry::call, the same path as a person's click.
#include <string>

#include <nlohmann/json.hpp>

#include "platform/scene/component.h"
#include "platform/scene/ref.h"
#include "platform/scene/type_registry.h"

namespace racer {

struct UiBinding {
  Ref<Component> target;
  std::string method;
  /// null: none (a widget's own value is passed instead, if it has one); else an int,
  /// float, bool or string given to the operation.
  nlohmann::json argument;

  template <class V>
  void reflect(V& v) {
    v("target", target)("method", method)("argument", argument);
  }

  /// The authored argument, or `widgetValue` when there is none.
  MethodArg argumentOr(const MethodArg& widgetValue) const;
  /// Calls the operation. False (with a log line) when the target is gone or the
  /// operation is unknown.
  bool invoke(const MethodArg& widgetValue = {}) const;
};

/// Calls each binding in order.
void invokeAll(const std::vector<UiBinding>& bindings, const MethodArg& widgetValue = {});

/// Logs a listener's failure (listeners run inside the frame loop: nothing may escape).
void reportListenerFailure(const char* widget, const char* message);

/// Runs each listener added by code with `args`, in order, over a copy of the list (a
/// listener may add more); anything one throws is logged and the rest still run.
template <class List, class... Args>
void runListeners(const List& listeners, const char* widget, Args... args) {
  const List copy = listeners;
  for (const auto& f : copy) {
    if (!f) continue;
    try {
      f(args...);
    } catch (const std::exception& e) {
      reportListenerFailure(widget, e.what());
    }
  }
}

}  // namespace racer
