#include "platform/audio/audio_registration.h"
#include "platform/engine/engine.h"
#include "platform/input/input.h"
#include "platform/render/render_registration.h"
#include "platform/services/service_registration.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_draw/ui_draw_module.h"

namespace racer {

void installStandardModules([[maybe_unused]] Engine& engine) {
  // One line per service, e.g. engine.addModule(std::make_unique<Input>());
  installRenderModules(engine);  // windowed only; first, so events reach Input this frame
  engine.addModule(std::make_unique<Input>());
  engine.addModule(std::make_unique<UiSystem>());
  installUiDrawModule(engine);  // windowed only: draws the widgets
  installAudioModule(engine);
  installServiceModules(engine);
}

}  // namespace racer
