/*
 * Turns a screen size into a canvas scale and layout rect, and registers the canvas with its
 * scene's CanvasList on attach.
 */
#include "platform/ui/canvas.h"

#include <cmath>

#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas_list.h"

namespace racer {

float Canvas::scaleFactor(Vec2 screenSize) const {
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || screenSize.x <= 0 ||
      screenSize.y <= 0)
    return 1.0f;
  // Blending logarithms lets opposite ratios cancel: at match 0.5, double width and half height
  // give lerp(1, -1) = 0, so scale 1.
  const float w = std::log2(screenSize.x / referenceResolution.x);
  const float h = std::log2(screenSize.y / referenceResolution.y);
  return std::exp2(mathf::lerp(w, h, matchWidthOrHeight));
}

Rect Canvas::canvasRect(Vec2 screenSize) const {
  const float s = scaleFactor(screenSize);
  return {0.0f, 0.0f, screenSize.x / s, screenSize.y / s};
}

void Canvas::onAttached() { scene().system<CanvasList>().add(*this); }

RACER_REFLECT_IMPL(Canvas)

}  // namespace racer
