/*
 * Tests named boxes against a screen rectangle and against each other, and returns each failure as
 * a readable sentence. One pass checks widgets against the edges; a second compares each pair
 * once, whatever the kinds, so edge faults come before overlap faults in the result. Nothing is
 * kept between calls.
 */
#include "presentation/screen_layout_check.h"

#include <algorithm>
#include <sstream>

namespace racer::test {
namespace {

/// The overlap's width and height (0 or less: apart).
Vec2 overlap(const Rect& a, const Rect& b) {
  // Spans 100..300 and 250..450 give 300 - 250 = 50; a gap comes out negative.
  return {std::min(a.x + a.width, b.x + b.width) - std::max(a.x, b.x),
          std::min(a.y + a.height, b.y + b.height) - std::max(a.y, b.y)};
}

std::string describe(const Rect& r) {
  std::ostringstream out;
  out << "[" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << "]";
  return out.str();
}

}  // namespace

std::vector<LayoutFault> findLayoutFaults(const std::vector<LayoutBox>& boxes, const Rect& screen,
                                          float slack) {
  std::vector<LayoutFault> faults;
  for (const LayoutBox& b : boxes) {
    if (b.kind != LayoutBox::Kind::Widget) continue;
    const bool inside = b.rect.x >= screen.x - slack && b.rect.y >= screen.y - slack &&
                        b.rect.x + b.rect.width <= screen.x + screen.width + slack &&
                        b.rect.y + b.rect.height <= screen.y + screen.height + slack;
    if (!inside) faults.push_back({"'" + b.name + "' " + describe(b.rect) + " is not wholly on the screen " + describe(screen)});
  }
  for (size_t i = 0; i < boxes.size(); ++i)
    for (size_t j = i + 1; j < boxes.size(); ++j) {
      const LayoutBox& a = boxes[i];
      const LayoutBox& b = boxes[j];
      // Boxes with an empty group are still compared with each other.
      if (!a.group.empty() && a.group == b.group) continue;
      const Vec2 o = overlap(a.rect, b.rect);
      // Both sides must exceed the slack, so a tall overlap half a pixel wide passes.
      if (o.x <= slack || o.y <= slack) continue;
      faults.push_back({"'" + a.name + "' " + describe(a.rect) + " overlaps '" + b.name + "' " + describe(b.rect)});
    }
  return faults;
}

}  // namespace racer::test
