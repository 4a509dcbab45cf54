// The engine's own component types, registered by name for scene files.
// Add a line here for every engine component type.
#include "platform/scene/type_registry.h"

namespace racer {

void registerPlatformTypes() {
  static bool done = false;
  if (done) return;
  done = true;
  [[maybe_unused]] auto& r = TypeRegistry::instance();
}

}  // namespace racer
