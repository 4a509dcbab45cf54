/*
 * Supplies the reflection implementation for SuspensionParts, which adds no behaviour of its own.
 */
#include "props/suspension_parts.h"

#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(SuspensionParts)

}  // namespace racer
