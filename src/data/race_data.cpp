/*
 * Supplies the reflection code for the shared race record.
 */
#include "data/race_data.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(RaceData)
}  // namespace racer
