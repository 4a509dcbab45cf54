/*
 * Switches its own object off a set time after each enabling, through a delayed call made by name.
 */
#include "presentation/disable_object_after.h"

#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(DisableObjectAfter)

void DisableObjectAfter::onEnable() { invoke("DisableObject", waitTime); }

void DisableObjectAfter::disableObject() { gameObject().setActive(false); }

}  // namespace racer
