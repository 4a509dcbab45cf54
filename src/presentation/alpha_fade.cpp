/*
 * Sets an image's alpha near zero on enabling and raises it by a fixed step per update.
 */
#include "presentation/alpha_fade.h"

#include "platform/core/log.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/ui/ui_image.h"

namespace racer {

RACER_REFLECT_IMPL(AlphaFade)

UiImage* AlphaFade::image() {
  UiImage* img = alphaImage.get();
  if (!img && !warned_) {
    warned_ = true;
    Log::warning("ui", "AlphaFade on '" + gameObject().name() + "' has no alphaImage; nothing fades");
  }
  return img;
}

void AlphaFade::startFade() {
  UiImage* img = image();
  if (!img) return;
  tempColor_ = img->color;
  tempColor_.a = 0.001f;
  img->color = tempColor_;
}

void AlphaFade::onEnable() {
  if (skipFirst) {
    skipFirst = false;
    return;
  }
  startFade();
}

void AlphaFade::onUpdate() {
  UiImage* img = image();
  if (!img) return;
  tempColor_ = img->color;
  // The colour is read back first, so a tint set elsewhere survives. A fillRate of 20 adds 0.02,
  // about 50 updates from 0.001 to 1.
  tempColor_.a += float(fillRate) * 0.001f;
  img->color = tempColor_;
}

}  // namespace racer
