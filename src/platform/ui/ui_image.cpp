#include "platform/ui/image.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(Image)
}  // namespace racer
