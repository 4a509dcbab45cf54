/*
 * Hands the bindings to invokeAll before the code-added listeners go to runListeners.
 */
#include "platform/ui/button.h"

#include "platform/scene/reflect.h"

namespace racer {

void Button::invokeOnClick() {
  invokeAll(onClick);
  runListeners(clickListeners, "Button");
}

RACER_REFLECT_IMPL(Button)

}  // namespace racer
