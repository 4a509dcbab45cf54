// The layout rules on small hand-made screens: what counts as off the screen and as an
// overlap, and what may overlap (one group, touching edges, a sliver under the slack).
#include <gtest/gtest.h>

#include "presentation/screen_layout_check.h"

namespace racer::test {
namespace {

using Kind = LayoutBox::Kind;
const Rect kScreen{0, 0, 1280, 720};

std::vector<std::string> faults(const std::vector<LayoutBox>& boxes) {
  std::vector<std::string> out;
  for (const LayoutFault& f : findLayoutFaults(boxes, kScreen)) out.push_back(f.what);
  return out;
}

TEST(ScreenLayoutCheck, WidgetsMustLieWhollyOnTheScreen) {
  const struct {
    const char* what;
    Rect rect;
    bool fault;
  } cases[] = {
      {"inside", {24, 24, 150, 150}, false},
      {"filling the screen exactly", {0, 0, 1280, 720}, false},
      {"half a pixel out (rounding)", {-0.5f, 0, 100, 100}, false},
      {"past the right edge", {1200, 24, 150, 150}, true},
      {"past the top", {24, 650, 100, 100}, true},
      {"wholly off to the left", {-300, 24, 150, 150}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(faults({{"Button", c.rect, Kind::Widget}}).size(), c.fault ? 1u : 0u) << c.what;
    // A read-out may be cut off by the edge (a map bleeding off the corner is not a fault).
    EXPECT_TRUE(faults({{"Label", c.rect, Kind::Readout}}).empty()) << c.what;
  }
}

TEST(ScreenLayoutCheck, NoWidgetOrReadoutOverAnother) {
  const Rect a{100, 100, 200, 100};
  const struct {
    const char* what;
    Rect other;
    bool fault;
  } cases[] = {
      {"apart", {400, 100, 200, 100}, false},
      {"edges touching", {300, 100, 200, 100}, false},
      {"a one-pixel sliver", {299.5f, 100, 200, 100}, false},
      {"overlapping a corner", {250, 150, 200, 100}, true},
      {"wholly inside", {150, 120, 20, 20}, true},
  };
  for (const auto& c : cases)
    for (Kind first : {Kind::Widget, Kind::Readout})
      for (Kind second : {Kind::Widget, Kind::Readout}) {
        const auto got = faults({{"A", a, first}, {"B", c.other, second}});
        EXPECT_EQ(got.size(), c.fault ? 1u : 0u) << c.what << ", kinds " << int(first) << " " << int(second);
      }
}

TEST(ScreenLayoutCheck, OneGroupMayOverlapAndFaultsNameBothBoxes) {
  // The place "10/12" running into the lap label: two read-outs of different groups.
  const std::vector<LayoutBox> top = {
      {"Position Text", {136, 16, 175, 52}, Kind::Readout, "Position Text"},
      {"Lap Text", {296, 22, 120, 28}, Kind::Readout, "Lap Text"},
      {"Dashboard", {430, 530, 420, 190}, Kind::Readout, "Dashboard"},
      {"Speed Text", {500, 540, 200, 84}, Kind::Readout, "Dashboard"},
  };
  const auto got = faults(top);
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("'Position Text'"), std::string::npos) << got[0];
  EXPECT_NE(got[0].find("'Lap Text'"), std::string::npos) << got[0];
}

}  // namespace
}  // namespace racer::test
