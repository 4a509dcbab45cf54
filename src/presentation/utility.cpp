/*
 * Supplies the reflection definition for Utility, which has no frame logic.
 */
#include "presentation/utility.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(Utility)

}  // namespace racer
