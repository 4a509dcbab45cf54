/*
 * Provides the reflection implementation for the player's car data asset.
 */
#include "data/playable_vehicles.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {
RACER_REFLECT_IMPL(PlayableVehicles)
}  // namespace racer
