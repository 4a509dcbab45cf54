/*
 * Copies the slider's normalized value into the image every late update, once both references are
 * set.
 */
#include "presentation/slider_fill.h"

#include "platform/scene/reflect.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_image.h"

namespace racer {

RACER_REFLECT_IMPL(SliderFill)

void SliderFill::onLateUpdate() {
  if (slider && fill) fill->fillAmount = slider->normalizedValue();
}

}  // namespace racer
