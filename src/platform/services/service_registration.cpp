/*
 * Builds the quality settings from the JSON file under the asset root and adds them to the engine
 * as a module.
 */
#include "platform/services/service_registration.h"

#include "platform/engine/engine.h"
#include "platform/services/quality_settings.h"

namespace racer {

void installServiceModules(Engine& engine) {
  engine.addModule(QualitySettings::fromFile(engine.assets().root() / "settings" / "quality.json"));
}

}  // namespace racer
