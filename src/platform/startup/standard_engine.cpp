/*
 * Registers the component types, then installs the modules on the constructed Engine base.
 */
#include "platform/startup/standard_engine.h"

namespace racer {

StandardEngine::StandardEngine(Config config) : Engine(std::move(config)) {
  registerPlatformTypes();
  installStandardModules(*this);
}

}  // namespace racer
