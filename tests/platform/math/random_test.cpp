/*
 * Checks a seeded random number generator: equal seeds must replay equal sequences, and the float,
 * integer and point draws must stay inside their ranges while spreading over them. The tests draw
 * from fixed seeds, so a failure repeats on the next run.
 */
#include "platform/math/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

namespace racer {
namespace {

std::vector<uint32_t> draw(Random& r, int n) {
  std::vector<uint32_t> out;
  for (int i = 0; i < n; ++i) out.push_back(r.nextU32());
  return out;
}

TEST(RandomTest, SameSeedSameSequence) {
  Random a(1234), b(1234), c(1235);
  const auto sa = draw(a, 64);
  EXPECT_EQ(sa, draw(b, 64));
  EXPECT_NE(sa, draw(c, 64));
  // Reseeding after 64 draws has to rewind the whole state, so that the first sequence comes back
  // from its start.
  a.seed(1234);
  EXPECT_EQ(draw(a, 64), sa);
  // Default seed is 1.
  Random d, e(1);
  EXPECT_EQ(draw(d, 8), draw(e, 8));
}

TEST(RandomTest, SequenceIsPinnedAcrossBuilds) {
  // Replays and ghost cars rely on these exact numbers; changing the
  // generator or its seeding must be a deliberate decision.
  Random r(42);
  const std::vector<uint32_t> expected = {0xc2f57bd6u, 0x6b07c4a9u, 0x72b7b29bu, 0x44215383u};
  EXPECT_EQ(draw(r, 4), expected);
}

TEST(RandomTest, FloatRanges) {
  Random r(7);
  // These start at the opposite ends, so the checks after the loop pass if the draws really came
  // close to both 0 and 1.
  float lo = 1.0f, hi = 0.0f;
  for (int i = 0; i < 100000; ++i) {
    const float v = r.value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LE(v, 1.0f);
    lo = std::min(lo, v);
    hi = std::max(hi, v);
    const float f = r.range(-2.5f, 4.0f);
    ASSERT_GE(f, -2.5f);
    ASSERT_LE(f, 4.0f);
  }
  EXPECT_LT(lo, 1e-3f);
  EXPECT_GT(hi, 0.999f);
  EXPECT_EQ(r.range(3.0f, 3.0f), 3.0f);
}

TEST(RandomTest, IntRangeExcludesMaxAndCoversAllValues) {
  Random r(99);
  struct Case {
    int lo, hi;
  };
  const Case cases[] = {{3, 7}, {-3, 0}, {0, 1}, {-1000, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "range(" << c.lo << ", " << c.hi << ")");
    // One counter per value with the maximum left out: {-3, 0} gives three, for -3, -2 and -1.
    std::vector<int> hits(static_cast<size_t>(c.hi - c.lo), 0);
    for (int i = 0; i < 100 * static_cast<int>(hits.size()); ++i) {
      const int v = r.range(c.lo, c.hi);
      ASSERT_GE(v, c.lo);
      ASSERT_LT(v, c.hi);
      ++hits[static_cast<size_t>(v - c.lo)];
    }
    for (size_t k = 0; k < hits.size(); ++k)
      EXPECT_GT(hits[k], 0) << "never drew " << c.lo + int(k);
  }
  EXPECT_EQ(r.range(5, 5), 5);
  // An empty or inverted range gives back its lower bound.
  EXPECT_EQ(r.range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    // The width here is 2^32 - 1, which does not fit in an int, so a plain signed max - min would
    // overflow.
    const int v = r.range(INT_MIN, INT_MAX);
    ASSERT_LT(v, INT_MAX);
  }
}

TEST(RandomTest, PointsInsideUnitShapes) {
  Random r(3);
  Vec3 sum3;
  Vec2 sum2;
  const int n = 20000;
  for (int i = 0; i < n; ++i) {
    const Vec3 p = r.insideUnitSphere();
    ASSERT_LE(p.sqrLength(), 1.0f);
    sum3 += p;
    const Vec2 q = r.insideUnitCircle();
    ASSERT_LE(q.sqrLength(), 1.0f);
    sum2 += q;
    ASSERT_NEAR(r.onUnitSphere().length(), 1.0f, 1e-5f);
  }
  // Centred on the origin, i.e. not stuck in one octant.
  EXPECT_LT((sum3 / float(n)).length(), 0.02f);
  EXPECT_LT((sum2 / float(n)).length(), 0.02f);
}

}  // namespace
}  // namespace racer
