/*
 * Enters the presentation components in the type registry, so that files can name them by string
 * and bindings can reach their operations. An entry ties a C++ class to its file name, in some
 * cases with an alias and with method strings tied to member functions. The strings are the
 * contract with the files: a class or function can be renamed freely here as long as its strings
 * stay.
 */
#include "presentation/presentation_types.h"

#include "platform/scene/type_registry.h"
#include "presentation/alpha_fade.h"
#include "presentation/car_dashboard.h"
#include "presentation/countdown_label.h"
#include "presentation/destroy_after_sound.h"
#include "presentation/disable_object_after.h"
#include "presentation/fade_texture_out.h"
#include "presentation/flip_uv.h"
#include "presentation/follow_target.h"
#include "presentation/music_playlist.h"
#include "presentation/neon_glow_light.h"
#include "presentation/orbit_camera.h"
#include "presentation/overhead_view.h"
#include "presentation/race_hud_phases.h"
#include "presentation/rear_view_mirror.h"
#include "presentation/settings_menu.h"
#include "presentation/slide_in.h"
#include "presentation/dash_display.h"
#include "presentation/driver_controls_link.h"
#include "presentation/driver_ik.h"
#include "presentation/slider_fill.h"
#include "presentation/tilt_window.h"
#include "presentation/toggle_mark.h"
#include "presentation/utility.h"

namespace racer {

void registerPresentationTypes(TypeRegistry& r) {
  // "StartCounting" is also the string OrbitCamera hands to invokeRepeating and cancelInvoke, so
  // the two spellings have to match.
  r.add<OrbitCamera>("Vek_RotateAround")
      .alias("OrbitCamera")
      .method("StartCounting", &OrbitCamera::coastTick);
  r.add<SettingsMenu>("Vek_SettingsManager")
      .alias("SettingsMenu")
      .method("UpdateAudio", &SettingsMenu::updateAudio)
      .method("QualityUp", &SettingsMenu::qualityUp)
      .method("QualityDown", &SettingsMenu::qualityDown);
  r.add<DestroyAfterSound>("DestroyAudio").alias("DestroyAfterSound");
  r.add<MusicPlaylist>("MusicPlaylist");
  // Screen effects and small behaviours, under the names scene files use.
  r.add<AlphaFade>("AlphaFade").method("StartFade", &AlphaFade::startFade);
  r.add<SlideIn>("UI_SlideIn").alias("SlideIn").method("OpenWindow", &SlideIn::openWindow).method("CloseWindow", &SlideIn::closeWindow);
  r.add<TiltWindow>("TiltWindow");
  // Method strings follow no single style: "fadeTextureOut" starts in lower case beside
  // "CalculateScale". Copy them exactly instead of deriving them from the function name.
  r.add<FadeTextureOut>("Vek_FadeTextureOut")
      .alias("FadeTextureOut")
      .method("CalculateScale", &FadeTextureOut::calculateScale)
      .method("fadeTextureOut", &FadeTextureOut::fadeTextureOut);
  r.add<DisableObjectAfter>("Vek_DisableObjectAfter")
      .alias("DisableObjectAfter").method("DisableObject", &DisableObjectAfter::disableObject);
  r.add<FollowTarget>("FollowTarget");
  r.add<Utility>("Vek_Utility").alias("Utility");
  // Name and alias differ only in the case of the last letter.
  r.add<FlipUv>("FlipUV").alias("FlipUv");
  // The race screen's mirror, overhead view, start signal and phases.
  r.add<RearViewMirror>("RearViewMirror");
  // Lets an authored binding reach toggleView(). The button hooked in OverheadView::onStart()
  // calls the function directly and does not go through this entry.
  r.add<OverheadView>("OverheadView").method("ToggleView", &OverheadView::toggleView);
  // From here to DriverControlsLink the entries have one name and no method strings, so renaming a
  // string leaves no second name for files that use it.
  r.add<CountdownLabel>("CountdownLabel");
  r.add<RaceHudPhases>("RaceHudPhases");
  r.add<SliderFill>("SliderFill");
  r.add<ToggleMark>("ToggleMark");
  r.add<NeonGlowLight>("NeonGlowLight");
  r.add<CarDashboard>("CarDashboard");
  r.add<DashDisplay>("DashDisplay");
  r.add<DriverControlsLink>("DriverControlsLink");
  // The method strings here do not mirror the functions: "TargetWheel" runs endHandShift and
  // "LeftFootIdle" runs endClutch. Follow the pointer, not the string, when tracing a call.
  r.add<DriverIk>("Vek_IKDriver")
      .alias("DriverIk")
      .method("TargetShifter", &DriverIk::showShift)
      .method("TargetWheel", &DriverIk::endHandShift)
      .method("LeftFootIdle", &DriverIk::endClutch)
      .method("GetGearText", &DriverIk::checkGearLabel);
}

}  // namespace racer
