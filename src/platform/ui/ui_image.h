#pragma once
// UiImage: a coloured, optionally textured rectangle (panels, icons, gauges); "Image" in
// scene files. (racer::Image is the renderer's pixel buffer.)
#include <string>

#include "platform/math/color.h"
#include "platform/scene/component.h"

namespace racer {

class UiImage : public Component {
 public:
  Color color = Color::white();  ///< tint, alpha included (0..1 each)
  std::string texture;           ///< texture asset name; empty: a plain rectangle
  bool preserveAspect = false;   ///< fit the texture inside the rect without stretching
  float fillAmount = 1.0f;       ///< part drawn, for gauges (0..1)
  bool visible = true;           ///< drawn at all (an invisible image takes no pointer events)
  bool raycastTarget = true;     ///< takes pointer events

  template <class V>
  void reflect(V& v) {
    v("color", color)("texture", texture)("preserveAspect", preserveAspect)(
        "fillAmount", fillAmount)("visible", visible)("raycastTarget", raycastTarget);
  }
  RACER_REFLECT()
};

}  // namespace racer
