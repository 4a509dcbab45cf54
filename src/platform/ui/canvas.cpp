/*
 * Works out a canvas's scale and its rect in canvas units from a pixel area, and adds the canvas
 * to its scene's CanvasList when it is attached.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas_list.h"

namespace racer {

float Canvas::scaleFactor(Vec2 areaSize) const {
  // Scale 1 for empty sizes keeps canvasRect from dividing by zero.
  if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || areaSize.x <= 0 || areaSize.y <= 0)
    return 1.0f;
  if (screenMatchMode == ScreenMatchMode::Expand)
    return std::min(areaSize.x / referenceResolution.x, areaSize.y / referenceResolution.y);
  const float w = std::log2(areaSize.x / referenceResolution.x);
  const float h = std::log2(areaSize.y / referenceResolution.y);
  // Opposite ratios cancel in logarithms: widths at 2 and heights at 0.5, blended by 0.5, give 2^0
  // = 1.
  return std::exp2(mathf::lerp(w, h, matchWidthOrHeight));
}

Rect Canvas::canvasRect(const Rect& area) const {
  const float s = scaleFactor(area.size());
  return {area.x / s, area.y / s, area.width / s, area.height / s};
}

void Canvas::onAttached() { scene().system<CanvasList>().add(*this); }

RACER_REFLECT_IMPL(Canvas)

}  // namespace racer
