#pragma once
// Canvas: the root of a UI tree. It covers the screen and scales its layout
// from the resolution it was authored for, so a 1280×720 layout fills any
// window:
//   scale = 2^lerp(log2(screen.w / ref.w), log2(screen.h / ref.h), matchWidthOrHeight)
// and the canvas rect is the screen size divided by that scale (canvas units).
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/scene/component.h"

namespace racer {

class Canvas : public Component {
 public:
  Vec2 referenceResolution{1280.0f, 720.0f};  ///< layout size the UI was authored for (px, > 0 each)
  float matchWidthOrHeight = 0.0f;  ///< 0 follows the width, 1 the height, between a blend (0..1)
  int sortingOrder = 0;             ///< higher draws on top and gets pointer events first

  template <class V>
  void reflect(V& v) {
    v("referenceResolution", referenceResolution)("matchWidthOrHeight", matchWidthOrHeight)(
        "sortingOrder", sortingOrder);
  }
  RACER_REFLECT()

  void onAttached() override;

  /// Screen pixels per canvas unit for a screen of `screenSize` pixels.
  float scaleFactor(Vec2 screenSize) const;
  /// The canvas rect in canvas units: (0, 0) to screen / scale.
  Rect canvasRect(Vec2 screenSize) const;
};

}  // namespace racer
