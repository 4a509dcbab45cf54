/*
 * Copies the toggle's state to the image's visibility every late update, if both references are
 * set.
 */
#include "presentation/toggle_mark.h"

#include "platform/scene/reflect.h"
#include "platform/ui/toggle.h"
#include "platform/ui/ui_image.h"

namespace racer {

RACER_REFLECT_IMPL(ToggleMark)

void ToggleMark::onLateUpdate() {
  if (toggle && mark) mark->visible = toggle->isOn();
}

}  // namespace racer
