/*
 * Checks color arithmetic and rectangle geometry with exact comparisons; the inputs are mostly
 * simple fractions that floats hold exactly. Each test builds its own values and shares nothing
 * with the others.
 */
#include <gtest/gtest.h>

#include "math_test_util.h"
#include "platform/math/color.h"
#include "platform/math/rect.h"

namespace racer {
namespace {

TEST(ColorTest, LerpClampsAndOperators) {
  EXPECT_EQ(Color{}, Color::black());
  EXPECT_EQ(Color::lerp(Color::black(), Color::white(), 0.5f), (Color{0.5f, 0.5f, 0.5f, 1}));
  // Out-of-range t is clamped to an end: 3 gives the second color and -1 the first.
  EXPECT_EQ(Color::lerp(Color::red(), Color::blue(), 3.0f), Color::blue());
  EXPECT_EQ(Color::lerp(Color::red(), Color::clear(), -1.0f), Color::red());
  EXPECT_EQ(Color::lerp(Color::white(), Color::clear(), 0.5f).a, 0.5f);
  EXPECT_EQ(Color::white() * 0.5f, (Color{0.5f, 0.5f, 0.5f, 0.5f}));
  EXPECT_EQ(Color::white() * Color::green(), Color::green());
  // The product is taken channel by channel, alpha included: 0.25 * 4 = 1 and 0.5 * 2 = 1.
  EXPECT_EQ((Color{0.5f, 1, 0.25f, 0.5f} * Color{0.5f, 0.5f, 4, 2}), (Color{0.25f, 0.5f, 1, 1}));
  EXPECT_NE(Color::red(), Color::green());
  EXPECT_EQ(Color::red().withAlpha(0.25f), (Color{1, 0, 0, 0.25f}));
}

TEST(RectTest, ContainsIncludesMinEdgesOnly) {
  const Rect r{10, 20, 100, 50};
  EXPECT_EQ(r.min(), (Vec2{10, 20}));
  EXPECT_EQ(r.max(), (Vec2{110, 70}));
  EXPECT_EQ(r.center(), (Vec2{60, 45}));
  struct Case {
    Vec2 p;
    bool inside;
  };
  const Case cases[] = {
      {{60, 45}, true},  {{10, 20}, true},    {{109.9f, 69.9f}, true}, {{110, 45}, false},
      {{60, 70}, false}, {{9.9f, 45}, false}, {{60, 19.9f}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p);
    EXPECT_EQ(r.contains(c.p), c.inside);
  }
  // With zero size the included min edge is also the excluded max edge, so not even the corner is
  // inside.
  EXPECT_FALSE((Rect{0, 0, 0, 0}).contains({0, 0}));
}

TEST(RectTest, OverlapsAndFromMinMax) {
  const Rect a{0, 0, 10, 10};
  EXPECT_TRUE(a.overlaps({5, 5, 10, 10}));
  EXPECT_FALSE(a.overlaps({10, 0, 5, 5}));  // touching edges share no area
  // The corners may come in any order. They are sorted per axis, giving min (1, 2) and size (4 -
  // 1, 8 - 2) = (3, 6).
  EXPECT_EQ(Rect::fromMinMax({4, 8}, {1, 2}), (Rect{1, 2, 3, 6}));
}

}  // namespace
}  // namespace racer
