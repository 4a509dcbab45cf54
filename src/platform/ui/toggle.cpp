/*
 * Stores the new state before running bindings, then code listeners, so handlers read it.
 */
#include "platform/ui/toggle.h"

#include "platform/scene/reflect.h"

namespace racer {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  invokeAll(onValueChanged, MethodArg(on));
  runListeners(valueListeners, "Toggle", on);
}

RACER_REFLECT_IMPL(Toggle)

}  // namespace racer
