#pragma once
// SlideIn ("UI_SlideIn" in scene files): a UI panel that slides in from a screen edge each
// time its object becomes active, easing towards its rest position by a per-frame
// smoothing fraction (frame-rate dependent, so menus move while the game is paused).
//
// Opening puts the panel off-screen from where it is: from the bottom at y = -H - y, from
// the top at y + H, from the left at x = -W - x, from the right at x + W (W, H: the screen
// in pixels); and aims it at its rest position again, so a panel closed before slides back
// in. closeWindow aims the panel out of the side it came from: past the top (1.25 H) for
// panels that came from the bottom or top, past its own edge (-1.25 W or +1.25 W) for side
// panels. Each frame the moving component (x for side panels, y otherwise) goes
// SmoothStep(current, target, smooth) of the way. Without a RectTransform it logs one warning
// and does nothing.
#include "platform/math/vec2.h"
#include "platform/scene/behaviour.h"
#include "platform/json/enum_names.h"
#include "platform/scene/ref.h"

namespace racer {

class RectTransform;

class SlideIn : public Behaviour {
 public:
  enum class SlideType : int32_t { FromBottom = 0, FromTop = 1, FromLeft = 2, FromRight = 3 };

  SlideType slideType = SlideType::FromBottom;  ///< edge the panel comes from
  float smooth = 0.2f;  ///< per-frame smoothing fraction (0..1; 1 arrives in one frame)

  /// Puts the panel off-screen and lets it slide in to its rest position.
  void openWindow();
  /// Aims the panel off-screen through its own edge (the motion happens frame by frame).
  void closeWindow();

  /// Where the panel is (anchored position, canvas px) and where it is heading.
  Vec2 position() const { return position_; }
  Vec2 target() const { return target_; }

  void onCreate() override;
  void onEnable() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("slideType", slideType)("smooth", smooth);
  }
  RACER_REFLECT()

 private:
  RectTransform* rect();
  Ref<RectTransform> rectObject_;
  Vec2 target_;  // the target: the rest position, or the closed one
  Vec2 position_;  // the animated position
  Vec2 rest_;
  bool warned_ = false;
};

RACER_ENUM_NAMES(SlideIn::SlideType, "FromBottom", "FromTop", "FromLeft", "FromRight")

}  // namespace racer
