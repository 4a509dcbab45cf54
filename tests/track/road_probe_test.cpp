// Where a point lies relative to the road: on it, under it, beside it, and under a bridge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "track/road_probe.h"

namespace racer {
namespace {

TrackGeometry build(const char* json) {
  auto def = TrackDefinition::fromJson(nlohmann::json::parse(json), "fixture");
  EXPECT_TRUE(def) << def.message();
  auto g = buildTrackGeometry(def.value());
  EXPECT_TRUE(g) << g.message();
  return g.value();
}

// A figure of eight whose first diagonal crosses the second about 10 m above it at (0, 0);
// the far ends of the bends are banked 15 degrees.
const char* kFigureEight = R"({
  "defaults": {"width": 12},
  "points": [[30, 30, 10], [90, 60, 8], {"x": 130, "z": 0, "elevation": 5, "banking": 15},
             [90, -60, 2], [30, -30, 0], [-30, 30, 0], [-90, 60, 2],
             {"x": -130, "z": 0, "elevation": 5, "banking": -15}, [-90, -60, 8], [-30, -30, 10]]
})";

// The point `height` straight above the road surface at `distance`, `across` to the right of
// the centreline seen from above.
Vec3 above(const TrackGeometry& g, float distance, float across, float height) {
  const TrackSection s = g.sampleAt(distance);
  const float flat = std::sqrt(s.right.x * s.right.x + s.right.z * s.right.z);
  return s.centre + s.right * (across / flat) + Vec3{0, height, 0};
}

TEST(RoadProbe, HeightsOnBesideAndUnderTheRoad) {
  const TrackGeometry g = build(kFigureEight);
  const RoadProbe probe(g);
  // The far end of the first bend, where the banking is at its steepest.
  float bend = 0;
  for (const TrackSection& s : g.sections)
    if (s.centre.x > g.sampleAt(bend).centre.x) bend = s.distance;
  ASSERT_GT(std::fabs(g.sampleAt(bend).right.y), 0.2f) << "the bend is banked";
  const float reach = 0.95f * (6.0f + g.shoulder);  // half the width and the paving, seen from above
  struct Case {
    const char* what;
    float distance;  // along the centreline (m)
    float across;    // seen from above (m)
    float height;    // straight up (m)
    bool onRoad;
  };
  const Case cases[] = {
      {"on the centreline", 40, 0, 0.6f, true},
      {"in the banked bend, near the outer barrier", bend, reach - 0.5f, 0.6f, true},
      {"in the banked bend, near the inner barrier", bend, -(reach - 0.5f), 0.3f, true},
      {"through the road in the bend", bend, 2, -1.5f, true},
      {"fallen far below", 300, 0, -400.0f, true},
      {"beside the road, past the barrier", 40, reach + 6, 0.5f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const RoadProbe::Place place = probe.locate(above(g, c.distance, c.across, c.height));
    EXPECT_NEAR(place.height, c.height, 0.05f);
    EXPECT_NEAR(place.across, c.across, 0.05f);
    EXPECT_EQ(place.onRoad, c.onRoad);
  }
}

TEST(RoadProbe, UnderABridgeTheRoadBelowCounts) {
  const TrackGeometry g = build(kFigureEight);
  const RoadProbe probe(g);
  ASSERT_TRUE(std::any_of(g.sections.begin(), g.sections.end(),
                          [](const TrackSection& s) { return s.bridge; }));
  // The two roads' surfaces at the crossing (0, 0).
  float lower = 1e9f, upper = -1e9f;
  for (const TrackSection& s : g.sections)
    if (s.centre.x * s.centre.x + s.centre.z * s.centre.z < 1.0f) {
      lower = std::min(lower, s.centre.y);
      upper = std::max(upper, s.centre.y);
    }
  ASSERT_GT(upper - lower, 8.0f);
  // A car on the lower road, one on the bridge, one fallen through the lower road, one
  // between the two roads.
  const struct {
    float y, height;
  } cases[] = {{lower + 0.6f, 0.6f}, {upper + 0.6f, 0.6f}, {lower - 2, -2}, {lower + 3, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.y);
    const RoadProbe::Place place = probe.locate({0, c.y, 0});
    EXPECT_TRUE(place.onRoad);
    EXPECT_NEAR(place.height, c.height, 0.05f);
  }
}

}  // namespace
}  // namespace racer
