#include "presentation/presentation_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/destroy_after_sound.h"
#include "presentation/neon_glow_light.h"
#include "presentation/orbit_camera.h"
#include "presentation/settings_menu.h"
#include "presentation/slider_fill.h"
#include "presentation/toggle_mark.h"

namespace racer {

void registerPresentationTypes(TypeRegistry& r) {
  r.add<OrbitCamera>("Vek_RotateAround")
      .alias("OrbitCamera")
      .method("StartCounting", &OrbitCamera::coastTick);
  r.add<SettingsMenu>("Vek_SettingsManager")
      .alias("SettingsMenu")
      .method("UpdateAudio", &SettingsMenu::updateAudio)
      .method("QualityUp", &SettingsMenu::qualityUp)
      .method("QualityDown", &SettingsMenu::qualityDown);
  r.add<DestroyAfterSound>("DestroyAudio").alias("DestroyAfterSound");
  r.add<SliderFill>("SliderFill");
  r.add<ToggleMark>("ToggleMark");
  r.add<NeonGlowLight>("NeonGlowLight");
}

}  // namespace racer
