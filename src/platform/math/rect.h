#pragma once
// Axis-aligned 2-D rectangle from (x, y) with a size; used for UI layout and
// viewports. y grows in whatever direction the caller's space does.
#include "platform/math/vec2.h"

namespace racer {

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;

  /// Rectangle spanning two corners given in any order.
  static constexpr Rect fromMinMax(Vec2 a, Vec2 b) {
    const float x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
    const float y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
    return {x0, y0, x1 - x0, y1 - y0};
  }

  constexpr Vec2 min() const { return {x, y}; }
  constexpr Vec2 max() const { return {x + width, y + height}; }
  constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
  constexpr Vec2 size() const { return {width, height}; }
  /// Min edges inclusive, max edges exclusive, so tiled rects never share a point.
  constexpr bool contains(Vec2 p) const {
    return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
  }
  /// True when the two rectangles share some area.
  constexpr bool overlaps(const Rect& o) const {
    return o.x < x + width && x < o.x + o.width && o.y < y + height && y < o.y + o.height;
  }
  /// Exact comparison.
  constexpr bool operator==(const Rect&) const = default;
};

}  // namespace racer
