/*
 * Runs authored bindings: each resolves its target, picks its argument and calls the named
 * operation through the type registry. A failed binding returns false and the next one still runs.
 */
#include "platform/ui/ui_binding.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace racer {

// The JSON type decides the argument's C++ type: 2 is passed as an int, 2.0 as a float. An array
// or object is logged and the widget's value is used, so the call still goes ahead.
MethodArg UiBinding::argumentOr(const MethodArg& widgetValue) const {
  if (argument.is_boolean()) return argument.get<bool>();
  if (argument.is_number_integer()) return static_cast<int>(argument.get<long long>());
  if (argument.is_number_float()) return argument.get<float>();
  if (argument.is_string()) return argument.get<std::string>();
  if (!argument.is_null())
    Log::warning("ui", "the argument of a UI binding to '" + method +
                           "' is not a number, true/false or a string; it is ignored");
  return widgetValue;
}

bool UiBinding::invoke(const MethodArg& widgetValue) const {
  Component* c = target.get();
  if (!c) {
    Log::warning("ui", "a UI binding to '" + method + "' has no target (missing or destroyed)");
    return false;
  }
  return TypeRegistry::instance().call(*c, method, argumentOr(widgetValue));
}

void reportListenerFailure(const char* widget, const char* message) {
  Log::error("ui", std::string(widget) + " listener failed: " + message);
}

void invokeAll(const std::vector<UiBinding>& bindings, const MethodArg& widgetValue) {
  // Copy first: a handler may change the widget that owns the list.
  const std::vector<UiBinding> copy = bindings;
  for (const UiBinding& b : copy) b.invoke(widgetValue);
}

}  // namespace racer
