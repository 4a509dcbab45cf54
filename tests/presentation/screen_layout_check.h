#pragma once
// The layout rules every screen keeps, on whatever screen shape: each interactive widget lies
// wholly on screen, and none overlaps another widget or a read-out (a label's letters, a
// gauge, the map, the mirror, a panel of figures); no two read-outs overlap either. Plain
// geometry on named boxes, so the window test can hand it what a screen drew.
#include <string>
#include <vector>

#include "platform/math/rect.h"

namespace racer::test {

struct LayoutBox {
  enum class Kind { Widget, Readout };
  std::string name;
  Rect rect;  ///< px, any origin as long as the screen rect uses the same
  Kind kind = Kind::Widget;
  /// Boxes of one group may overlap each other (a label and the panel it belongs to).
  std::string group;
};

struct LayoutFault {
  std::string what;  ///< e.g. "'Gas Pedal' overlaps 'Speed Text'"
};

/// Every fault of `boxes` on a screen `screen`. Edges that touch, and overlaps thinner than
/// `slack` px, do not count.
std::vector<LayoutFault> findLayoutFaults(const std::vector<LayoutBox>& boxes, const Rect& screen,
                                          float slack = 1.0f);

}  // namespace racer::test
