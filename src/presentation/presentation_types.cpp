#include "presentation/presentation_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/destroy_audio.h"
#include "presentation/neon_glow_light.h"
#include "presentation/slider_fill.h"
#include "presentation/toggle_mark.h"
#include "presentation/vek_rotate_around.h"
#include "presentation/vek_settings_manager.h"

namespace racer {

void registerPresentationTypes(TypeRegistry& r) {
  r.add<Vek_RotateAround>("Vek_RotateAround").method("StartCounting", &Vek_RotateAround::StartCounting);
  r.add<Vek_SettingsManager>("Vek_SettingsManager")
      .method("UpdateAudio", &Vek_SettingsManager::UpdateAudio)
      .method("QualityUp", &Vek_SettingsManager::QualityUp)
      .method("QualityDown", &Vek_SettingsManager::QualityDown);
  r.add<DestroyAudio>("DestroyAudio");
  r.add<SliderFill>("SliderFill");
  r.add<ToggleMark>("ToggleMark");
  r.add<NeonGlowLight>("NeonGlowLight");
}

}  // namespace racer
