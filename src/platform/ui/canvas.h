#pragma once
// Canvas: the root of a UI tree. It covers the layout area of the screen (the screen less
// its safe-area margins, letterboxed when the screen is narrower than the layouts allow:
// see ui/screen_area.h) and scales its layout from the resolution it was authored for, so
// a 1280×720 layout fills any window. Two ways to pick the scale, for an area of A pixels
// and a reference of R:
// - MatchWidthOrHeight: scale = 2^lerp(log2(A.w / R.w), log2(A.h / R.h), matchWidthOrHeight);
// - Expand: scale = min(A.w / R.w, A.h / R.h): it matches the width on a screen narrower
//   than the reference and the height on a wider one, so the whole reference layout fits
//   and the canvas grows in the other direction (taller at 4:3, wider at 21:9).
// The canvas rect is the area divided by that scale (canvas units).
#include "platform/json/enum_names.h"
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/scene/component.h"

namespace racer {

class Canvas : public Component {
 public:
  enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1 };

  Vec2 referenceResolution{1280.0f, 720.0f};  ///< layout size the UI was authored for (px, > 0 each)
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;  ///< how the scale follows the screen's shape
  float matchWidthOrHeight = 0.0f;  ///< MatchWidthOrHeight: 0 follows the width, 1 the height, between a blend (0..1)
  int sortingOrder = 0;             ///< higher draws on top and gets pointer events first

  template <class V>
  void reflect(V& v) {
    v("referenceResolution", referenceResolution)("screenMatchMode", screenMatchMode)(
        "matchWidthOrHeight", matchWidthOrHeight)("sortingOrder", sortingOrder);
  }
  RACER_REFLECT()

  void onAttached() override;

  /// Screen pixels per canvas unit for a layout area of `areaSize` pixels.
  float scaleFactor(Vec2 areaSize) const;
  /// The canvas rect in canvas units: the area (screen pixels) divided by the scale.
  Rect canvasRect(const Rect& area) const;
  /// The same for an area that is the whole of a screen of `screenSize` pixels.
  Rect canvasRect(Vec2 screenSize) const { return canvasRect(Rect{0.0f, 0.0f, screenSize.x, screenSize.y}); }
};

RACER_ENUM_NAMES(Canvas::ScreenMatchMode, "MatchWidthOrHeight", "Expand")

}  // namespace racer
