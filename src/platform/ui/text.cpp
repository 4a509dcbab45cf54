/*
 * Holds the label component's reflection implementation and no other logic.
 */
#include "platform/ui/text.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(Text)
}  // namespace racer
