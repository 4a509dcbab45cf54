/*
 * Provides the reflection implementation for the pause key binding asset.
 */
#include "data/input_data.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(InputData)
}  // namespace racer
