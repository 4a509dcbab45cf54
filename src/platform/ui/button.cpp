#include "platform/ui/button.h"

#include "platform/scene/reflect.h"

namespace racer {

void Button::invokeOnClick() {
  invokeAll(onClick);
  const auto listeners = clickListeners;
  for (const auto& f : listeners)
    if (f) f();
}

RACER_REFLECT_IMPL(Button)

}  // namespace racer
