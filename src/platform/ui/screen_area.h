#pragma once
// Where on the screen the UI lays out, in screen pixels from the bottom-left corner:
// - the safe area: the screen less the margins a notch, rounded corners or a system bar
//   cover (ScreenInsets, from the platform or given on the command line);
// - the letterbox: a screen narrower than the narrowest shape the layouts are made for (a
//   portrait desktop window) shows the game in a centred band of that shape, with bars above
//   and below, instead of cutting the controls off at the sides.
// The layout area is the safe area inside the letterbox band; the 3-D view fills the band.
#include "platform/math/rect.h"
#include "platform/math/vec2.h"

namespace racer {

struct ScreenInsets {
  float left = 0.0f;    ///< px covered at the left edge (>= 0)
  float top = 0.0f;     ///< px covered at the top edge (>= 0)
  float right = 0.0f;   ///< px covered at the right edge (>= 0)
  float bottom = 0.0f;  ///< px covered at the bottom edge (>= 0)

  constexpr bool operator==(const ScreenInsets&) const = default;
};

/// The band of shape `narrowestAspect` (width / height) across the middle of `screen` when
/// the screen is narrower than that, else the whole screen. A shape <= 0 never letterboxes.
Rect letterboxBand(Vec2 screen, float narrowestAspect);

/// The part of `screen` the UI lays out in: the screen less `insets` (each clamped to
/// 0 .. the screen's size), inside the letterbox band. Never smaller than 1 px each way.
Rect layoutArea(Vec2 screen, const ScreenInsets& insets, float narrowestAspect);

}  // namespace racer
