/*
 * Forwards a click on the object's button to the race manager operation named in the component,
 * looking the manager up at each click.
 */
#include "presentation/race_manager_button.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"
#include "platform/ui/button.h"
#include "race/race_manager.h"

namespace racer {

RACER_REFLECT_IMPL(RaceManagerButton)

void RaceManagerButton::onStart() {
  // The button holds the listener, so it captures a Ref and checks it before the call instead of
  // relying on a bare pointer.
  if (Button* button = getComponent<Button>())
    button->clickListeners.push_back([self = Ref<RaceManagerButton>(this)] {
      if (self) self->callManager();
    });
}

bool RaceManagerButton::callManager() {
  GameObject* holder = scene().find("Race Scene Manager");
  RaceManager* manager = holder ? holder->getComponent<RaceManager>() : nullptr;
  if (!manager) {
    Log::warning("ui", "button " + gameObject().name() + ": no race manager for " + method);
    return false;
  }
  return TypeRegistry::instance().call(*manager, method);
}

}  // namespace racer
