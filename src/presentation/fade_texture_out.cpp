/*
 * Draws one texture over part of the screen with falling alpha, and schedules its object's removal
 * at the start. The pixel rectangle is worked out once, from the screen size at that moment, so a
 * later change of size needs another calculateScale().
 */
#include "presentation/fade_texture_out.h"

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/math/mathf.h"
#include "platform/render/texture.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/gui_event.h"
#include "platform/ui/immediate_gui.h"
#include "platform/ui/ui_system.h"

namespace racer {

RACER_REFLECT_IMPL(FadeTextureOut)

void FadeTextureOut::calculateScale() {
  const Vec2 screen = UiSystem::get().screenSize();
  timeBoxWidth_ = width * screen.x;
  timeBoxHeight_ = height * screen.y;
  timePosX_ = positionX * screen.x;
  timePosY_ = positionY * screen.y;
}

void FadeTextureOut::onStart() {
  calculateScale();
  scene().destroy(gameObject(), float(lifeTimer));
  alphaWait_ = false;
  if (AssetDatabase* assets = scene().assets()) {
    auto t = assets->load<Texture>(fadeOutTexture);
    if (!t) {
      textureOk_ = false;
      Log::warning("ui", "Vek_FadeTextureOut on '" + gameObject().name() + "' draws nothing: " + t.message());
    }
  }
}

void FadeTextureOut::onGui(GuiEvent& event) {
  // Comes before the early return, so the alpha falls even when nothing can be drawn. At fadeSpeed
  // 0.05 and a 0.02 s frame, each event takes off 0.001.
  if (!alphaWait_) alpha_ -= fadeSpeed * Time::deltaTime();
  alpha_ = mathf::clamp01(alpha_);
  if (!event.gui || !textureOk_) return;
  event.gui->color.a = alpha_;
  event.gui->depth = drawDepth;
  event.gui->drawTexture({timePosX_, timePosY_, timeBoxWidth_, timeBoxHeight_}, fadeOutTexture);
}

}  // namespace racer
