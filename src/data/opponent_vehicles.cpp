/*
 * Provides the reflection implementation for the computer drivers' data asset.
 */
#include "data/opponent_vehicles.h"

#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(OpponentVehicles)
}  // namespace racer
