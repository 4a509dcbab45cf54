/*
 * Pure rectangle arithmetic. The band depends on the screen's shape alone, and the layout area is
 * the overlap of that band with what the insets leave, so a margin hidden behind a letterbox bar
 * costs no further space.
 */
#include "platform/ui/screen_area.h"

#include <algorithm>

namespace racer {

Rect letterboxBand(Vec2 screen, float narrowestAspect) {
  const Rect whole{0.0f, 0.0f, screen.x, screen.y};
  if (narrowestAspect <= 0.0f || screen.x <= 0.0f || screen.y <= 0.0f) return whole;
  if (screen.x >= screen.y * narrowestAspect) return whole;
  // The width is kept and the height follows from it: 900 x 1600 at 4:3 gives a height of 675 and
  // a bottom edge at (1600 - 675) / 2 = 462.5.
  const float height = screen.x / narrowestAspect;
  return {0.0f, (screen.y - height) * 0.5f, screen.x, height};
}

Rect layoutArea(Vec2 screen, const ScreenInsets& insets, float narrowestAspect) {
  auto clampTo = [](float v, float most) { return std::clamp(v, 0.0f, std::max(most, 0.0f)); };
  const float left = clampTo(insets.left, screen.x), right = clampTo(insets.right, screen.x - left);
  const float bottom = clampTo(insets.bottom, screen.y), top = clampTo(insets.top, screen.y - bottom);
  const Rect band = letterboxBand(screen, narrowestAspect);
  const float x0 = std::max(left, band.x), x1 = std::min(screen.x - right, band.x + band.width);
  const float y0 = std::max(bottom, band.y), y1 = std::min(screen.y - top, band.y + band.height);
  return {x0, y0, std::max(x1 - x0, 1.0f), std::max(y1 - y0, 1.0f)};
}

}  // namespace racer
