#include "platform/ui/toggle.h"

#include "platform/scene/reflect.h"

namespace racer {

void Toggle::setIsOn(bool on) {
  if (on == isOn_) return;
  isOn_ = on;
  invokeAll(onValueChanged, MethodArg(on));
  const auto listeners = valueListeners;
  for (const auto& f : listeners)
    if (f) f(on);
}

RACER_REFLECT_IMPL(Toggle)

}  // namespace racer
