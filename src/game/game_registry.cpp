// The game's component and data asset types, registered by name for scene and
// asset files. Add a line here for every game type.
#include "game/game_registry.h"

#include "platform/scene/type_registry.h"

namespace racer {

void registerGameTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  [[maybe_unused]] auto& r = TypeRegistry::instance();
}

}  // namespace racer
