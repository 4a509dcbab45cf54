/*
 * Holds the image component's reflection implementation and no other logic.
 */
#include "platform/ui/ui_image.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(UiImage)
}  // namespace racer
