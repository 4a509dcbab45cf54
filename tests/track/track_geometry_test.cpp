// Track geometry from a centreline: what racing needs of it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <tuple>

#include "track/track_geometry.h"

namespace racer {
namespace {

// A 300 m x 120 m stadium-shaped loop, driven clockwise seen from above.
nlohmann::json ovalJson() {
  // The tests below repeat these values as plain numbers: 8 checkpoints, 40 route waypoints and a
  // half width of 7 m. A change here has to be carried into them.
  return nlohmann::json::parse(R"({
    "name": "Test Oval",
    "defaults": {"width": 14},
    "points": [[0, 0], [0, 100], [0, 200], [20, 260], [60, 280], [100, 260], [120, 200],
               [120, 100], [120, 0], [100, -60], [60, -80], [20, -60]],
    "checkpoints": 8,
    "routeWaypoints": 40
  })");
}

// The checks are EXPECT because a fatal assertion returns without a value and so cannot stand in a
// function that returns one. After a failure here the value is still asked for.
TrackGeometry buildOval() {
  auto def = TrackDefinition::fromJson(ovalJson(), "oval");
  EXPECT_TRUE(def) << def.message();
  auto g = buildTrackGeometry(def.value());
  EXPECT_TRUE(g) << g.message();
  return g.value();
}

TEST(TrackGeometry, CentrelineIsClosedAndEvenlySampled) {
  TrackGeometry g = buildOval();
  EXPECT_GT(g.length, 700.0f);
  EXPECT_LT(g.length, 900.0f);
  ASSERT_GT(g.sections.size(), 300u);
  float step = g.length / float(g.sections.size());
  for (size_t i = 0; i < g.sections.size(); ++i) {
    const auto& a = g.sections[i];
    // The modulo pairs the last section with the first, so the closing step is held to the same
    // length as the others and a gap at the seam fails the test.
    const auto& b = g.sections[(i + 1) % g.sections.size()];
    EXPECT_NEAR(Vec3::distance(a.centre, b.centre), step, step * 0.1f) << i;
    EXPECT_NEAR(a.forward.length(), 1.0f, 1e-4f);
    EXPECT_GT(a.up.y, 0.9f);
  }
  // Driving clockwise seen from above, the bends go right: positive curvature in the ends.
  EXPECT_GT(g.sampleAt(g.length * 0.3f).curvature, 0.0f);
}

TEST(TrackGeometry, CheckpointsAreEvenAndTheLastLiesOnTheStartLine) {
  TrackGeometry g = buildOval();
  ASSERT_EQ(g.checkpoints.size(), 8u);
  TrackSection start = g.sampleAt(0);
  Vec3 last = g.checkpoints.back().position;
  EXPECT_NEAR(last.x, start.centre.x, 0.5f);
  EXPECT_NEAR(last.z, start.centre.z, 0.5f);
  // Each checkpoint faces along the road.
  for (size_t k = 0; k < g.checkpoints.size(); ++k) {
    // Checkpoint k stands at (k + 1) / 8 of the lap, so the first is an eighth of the way round
    // and the last, at 8 / 8, falls back on the start line.
    TrackSection s = g.sampleAt(g.length * float(k + 1) / 8.0f);
    Vec3 f = g.checkpoints[k].rotation * Vec3::forward();
    // Both vectors are unit length, so 0.99 allows about 8 degrees between the checkpoint and the
    // road.
    EXPECT_GT(Vec3::dot(f, s.forward), 0.99f) << k;
  }
  EXPECT_GT(g.checkpointSize.x, 14.0f);
}

TEST(TrackGeometry, GridHasTwelveSlotsBehindTheLineOnTheRoad) {
  TrackGeometry g = buildOval();
  ASSERT_EQ(g.grid.size(), 12u);
  TrackSection start = g.sampleAt(0);
  for (size_t i = 0; i < g.grid.size(); ++i) {
    Vec3 d = g.grid[i].position - start.centre;
    // The dot product is the signed distance along the road from the line, negative behind it, so
    // each slot must be more than 5 m back.
    EXPECT_LT(Vec3::dot(d, start.forward), -5.0f) << "slot " << i << " is behind the line";
    float nearest = 1e9f;
    // The nearest section centre stands in for the centreline. Staying under 6 m from it keeps the
    // slot at least 1 m inside the edge of the 14 m road.
    for (const auto& sec : g.sections) nearest = std::min(nearest, Vec3::distance(sec.centre, g.grid[i].position));
    EXPECT_LT(nearest, 7.0f - 1.0f) << "slot " << i << " is on the road";
    // Running j below i compares each pair once and never a slot with itself.
    for (size_t j = 0; j < i; ++j)
      EXPECT_GT(Vec3::distance(g.grid[i].position, g.grid[j].position), 3.5f) << i << " vs " << j;
  }
  // Slot 0 is the pole: nearest the line.
  EXPECT_GT(Vec3::dot(g.grid[0].position - start.centre, start.forward),
            Vec3::dot(g.grid[11].position - start.centre, start.forward));
}

TEST(TrackGeometry, RouteStaysOnTheRoadAndCutsTheBends) {
  TrackGeometry g = buildOval();
  ASSERT_EQ(g.route.size(), 40u);
  float maxOffset = 0;
  for (size_t k = 0; k < g.route.size(); ++k) {
    TrackSection s = g.sampleAt(g.length * float(k) / 40.0f);
    // Projecting on the section's right vector gives the sideways offset with its sign, + to the
    // right. The limit on the next line is 14 / 2 - 1 = 6 m to either side.
    float lateral = Vec3::dot(g.route[k] - s.centre, s.right);
    EXPECT_LT(std::fabs(lateral), s.width * 0.5f - 1.0f) << k;
    maxOffset = std::max(maxOffset, std::fabs(lateral));
  }
  EXPECT_GT(maxOffset, 2.0f);  // it is a racing line, not the centreline
}

TEST(TrackGeometry, MeshesMinimapAndSceneryAreUsable) {
  TrackGeometry g = buildOval();
  EXPECT_GT(g.road.triangleCount(), 1000u);
  EXPECT_EQ(g.road.positions.size(), g.road.colors.size());
  EXPECT_GT(g.barriers.triangleCount(), 500u);
  // One index past the vertices is enough to make the mesh unusable, so this stops at the first
  // instead of reporting thousands.
  for (uint32_t i : g.road.indices) ASSERT_LT(i, g.road.positions.size());
  // Minimap points are fractions of the map, 0 to 1 on both axes; the small allowance is for
  // rounding.
  for (const Vec2& p : g.minimap) {
    EXPECT_GE(p.x, -1e-4f);
    EXPECT_LE(p.x, 1.0001f);
    EXPECT_GE(p.y, -1e-4f);
    EXPECT_LE(p.y, 1.0001f);
  }
  int trees = 0;
  for (const auto& item : g.scenery) {
    if (item.kind != SceneryItem::Kind::Tree) continue;
    ++trees;
    for (const auto& s : g.sections) {
      // Height is left out, so a tree well above or below the road still counts as on it. With
      // this fixture each tree must be more than 7 + 4 = 11 m from every section centre.
      float dx = item.position.x - s.centre.x, dz = item.position.z - s.centre.z;
      ASSERT_GT(std::sqrt(dx * dx + dz * dz), s.width * 0.5f + 4.0f) << "a tree stands on the road";
    }
  }
  // Without a minimum count, a track with no trees at all would pass the distance check above.
  EXPECT_GT(trees, 50);
}

TEST(TrackGeometry, BridgeSectionsAreFoundWhereTheRoadCrossesOverItself) {
  // A figure of eight with the second crossing raised 9 m.
  auto json = nlohmann::json::parse(R"({
    "points": [[0, 0], [100, 100], [200, 100], [250, 0], [200, -100], [100, -100],
               {"x": 0, "z": 0, "elevation": 9}, [-100, 100], [-200, 100], [-250, 0],
               [-200, -100], [-100, -100]]
  })");
  // The two passes through the middle must differ in height: the first at 0, the second at 9 m.
  json["points"][0] = {{"x", 0}, {"z", 0}, {"elevation", 0}};
  auto def = TrackDefinition::fromJson(json, "eight");
  ASSERT_TRUE(def) << def.message();
  auto g = buildTrackGeometry(def.value());
  ASSERT_TRUE(g) << g.message();
  int bridges = 0;
  for (const auto& s : g.value().sections) bridges += s.bridge ? 1 : 0;
  EXPECT_GT(bridges, 5);
  int pillars = 0;
  // Pillars are counted along with the bridge sections so that a bridge that is flagged but has
  // nothing holding it up also fails.
  for (const auto& item : g.value().scenery) pillars += item.kind == SceneryItem::Kind::Pillar;
  EXPECT_GT(pillars, 0);
}

TEST(TrackGeometry, FencesStandFullHeightOnBothSidesAndStopBelowABridge) {
  // The figure of eight above: the second pass over the middle runs 9 m above the first.
  auto json = nlohmann::json::parse(R"({
    "points": [{"x": 0, "z": 0, "elevation": 0}, [100, 100], [200, 100], [250, 0], [200, -100],
               [100, -100], {"x": 0, "z": 0, "elevation": 9}, [-100, 100], [-200, 100],
               [-250, 0], [-200, -100], [-100, -100]]
  })");
  auto def = TrackDefinition::fromJson(json, "eight");
  ASSERT_TRUE(def) << def.message();
  auto built = buildTrackGeometry(def.value());
  ASSERT_TRUE(built) << built.message();
  const TrackGeometry& g = built.value();
  const float step = g.length / float(g.sections.size());
  // Two sides times two triangles for each quad makes 4 per section. The loop below relies on this
  // layout and reads the vertices in groups of four.
  ASSERT_EQ(g.fences.triangleCount(), 4 * g.sections.size()) << "a quad a side for every section";

  // Each quad: two feet on the barrier line below the road's edge, two tops straight above.
  int lowered = 0;
  for (size_t q = 0; q + 3 < g.fences.positions.size(); q += 4) {
    std::vector<Vec3> corners(g.fences.positions.begin() + long(q), g.fences.positions.begin() + long(q) + 4);
    // Sorting by height puts the two feet at 0 and 1 and the two tops at 2 and 3, whatever order
    // the mesh stores the corners in.
    std::sort(corners.begin(), corners.end(), [](const Vec3& a, const Vec3& b) { return a.y < b.y; });
    for (int k = 2; k < 4; ++k) {
      const Vec3& top = corners[size_t(k)];
      // The feet are sunk half a metre below the road's edge, so adding 0.5 to the lower foot
      // gives the road level from which the fence's height is measured.
      const float road = std::min(corners[0].y, corners[1].y) + 0.5f;  // the fence's own road
      const float tall = top.y - road;
      ASSERT_GT(tall, 3.0f);
      // A fence is either full height or cut short. The centimetre of slack keeps rounding from
      // counting a full one as lowered.
      if (tall < TrackGeometry::kFenceHeight - 0.01f) {
        ++lowered;
        EXPECT_LT(top.x * top.x + top.z * top.z, 40.0f * 40.0f) << "lowered only at the crossing";
      }
      // No fence pierces a road above its own.
      for (const TrackSection& o : g.sections) {
        const Vec3 d = top - o.centre;
        // These two tests keep only sections whose strip of road and shoulder lies over or under
        // the fence top in plan: within one step along the road, then within half its width plus
        // the shoulder.
        if (std::fabs(d.x * o.forward.x + d.z * o.forward.z) > step) continue;
        if (std::fabs(d.x * o.right.x + d.z * o.right.z) > o.width * 0.5f + g.shoulder) continue;
        // This is the height of the banked road plane at the fence top, solved from up . (point -
        // centre) = 0. On a level road up is (0, 1, 0) and the result is just the centre's height.
        const float surface = o.centre.y - (o.up.x * d.x + o.up.z * d.z) / o.up.y;
        // A surface within 1 m of the fence's own road is taken as that road and ignored. Any
        // higher one must clear the top by kFenceClearance: with a bridge at 9 m over a road at 0,
        // the fence must end that far below 9.
        ASSERT_FALSE(surface > road + 1 && surface < top.y + TrackGeometry::kFenceClearance - 0.01f)
            << "a fence at (" << top.x << ", " << top.z << ") reaches to " << top.y
            << " through the road at " << surface;
      }
    }
  }
  EXPECT_GT(lowered, 0) << "the fences of the lower road stop below the bridge";
}

TEST(TrackGeometry, TheGroundReachesPastTheFences) {
  auto json = ovalJson();
  // With no margin asked for, the ground still has to reach more than 5 m past the outermost fence
  // on all four sides.
  json["groundMargin"] = 0;
  auto def = TrackDefinition::fromJson(json, "oval");
  ASSERT_TRUE(def) << def.message();
  auto g = buildTrackGeometry(def.value());
  ASSERT_TRUE(g) << g.message();
  // Starting each minimum high and each maximum low lets the first vertex replace them all,
  // leaving the ground's bounding box.
  float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f;
  for (const Vec3& p : g.value().ground.positions) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
  }
  for (const Vec3& p : g.value().fences.positions) {
    ASSERT_GT(p.x, x0 + 5);
    ASSERT_LT(p.x, x1 - 5);
    ASSERT_GT(p.z, z0 + 5);
    ASSERT_LT(p.z, z1 - 5);
  }
}

TEST(TrackDefinition, BadFilesNameTheProblem) {
  struct Case {
    const char* json;
    const char* expected;
  };
  // Each case breaks one rule. Paths count from 0, so in the third case /points/1 is the second
  // point, only 0.5 m from the first.
  const Case cases[] = {
      {R"({"points": [[0,0],[10,0],[10,10]]})", "/points: a circuit needs at least 4 control points"},
      {R"({})", "/points: expected a list of control points"},
      {R"({"points": [[0,0],[0,0.5],[10,10],[0,10]]})", "/points/1: is less than 1 m from the point before it"},
      {R"({"points": [[0,0],[100,0],[100,100],{"x": 0}]})", "/points/3: expected numbers \"x\" and \"z\""},
      {R"({"points": [[0,0],[100,0],[100,100],[0,100]], "checkpoints": 1})",
       "/checkpoints: expected a whole number from 2 to 100"},
      {R"({"points": [[0,0],[100,0],[100,100],[0,100]], "width": 10})", "/width: unknown field"},
      {R"({"points": [[0,0],[100,0],[100,100],{"x": 0, "z": 100, "banking": 60}]})",
       "/points/3/banking: expected a number from -30 to 30"},
      // Bounds: a moved point, a scaled file, a height in the shorthand, a number past float.
      {R"({"points": [[0,0],[100,0],[100,999999],[0,100]]})",
       "/points/2/1: expected a number from -10000 to 10000, found 999999"},
      {R"({"points": [[0,0],[100000000,0],[100000000,100000000],[0,100000000]]})",
       "/points/1/0: expected a number from -10000 to 10000, found 100000000"},
      {R"({"points": [[0,0],[100,0],{"x": 100, "z": -1e300},[0,100]]})",
       "/points/2/z: expected a number from -10000 to 10000, found -1e+300"},
      {R"({"points": [[0,0],[100,0],[100,100,1e6],[0,100]]})",
       "/points/2/2: expected a number from -100 to 200, found 1000000"},
      {R"({"points": [[0,0],[100,0],[100,100],[0,100]], "resolution": 1e40})",
       "/resolution: expected a number from 0.5 to 10"},
  };
  for (const auto& c : cases) {
    auto r = TrackDefinition::fromJson(nlohmann::json::parse(c.json), "t.json");
    ASSERT_FALSE(r) << c.json;
    // The expected text only has to occur somewhere in the message, with the source name in front,
    // so a message may hold further lines.
    EXPECT_NE(r.message().find(std::string("t.json: ") + c.expected), std::string::npos)
        << c.json << " gave " << r.message();
  }
}

TEST(TrackDefinition, OversizedCircuitsAreRefusedBeforeAnythingIsBuilt) {
  // The points of a real track repeated 1,000 times: 12,000 points, refused by count, with one
  // line for the count and no more than a screenful in all.
  nlohmann::json repeated = ovalJson();
  nlohmann::json points = nlohmann::json::array();
  // The points are read from a second copy, so the source of the loop stays apart from the
  // document being changed.
  const nlohmann::json oval = ovalJson();
  for (int copy = 0; copy < 1000; ++copy)
    for (const auto& p : oval["points"]) points.push_back(p);
  repeated["points"] = points;
  auto def = TrackDefinition::fromJson(repeated, "t.json");
  ASSERT_FALSE(def);
  EXPECT_NE(def.message().find("t.json: /points: has 12000 control points; at most 1000 are allowed"),
            std::string::npos)
      << def.message();
  EXPECT_LE(std::count(def.message().begin(), def.message().end(), '\n'), 21);

  // Within the extent but 40 km around: too many cross-sections at the finest resolution.
  auto huge = TrackDefinition::fromJson(nlohmann::json::parse(R"({
      "points": [[-5000,-5000],[-5000,5000],[5000,5000],[5000,-5000]], "resolution": 0.5})"),
                                        "huge");
  // Parsing succeeds because every point and the resolution lie within their ranges. The refusal
  // comes from the build, which knows the length: about 40,000 m at 0.5 m would need some 80,000
  // sections.
  ASSERT_TRUE(huge) << huge.message();
  auto g = buildTrackGeometry(huge.value());
  ASSERT_FALSE(g);
  EXPECT_NE(g.message().find("more than 20000 cross-sections"), std::string::npos) << g.message();

  // A definition made in code is held to the same ranges as a file.
  TrackDefinition coded = TrackDefinition::fromJson(ovalJson(), "oval").value();
  // Changing the definition after parsing goes past the checks in fromJson, so this shows that the
  // build makes its own.
  coded.points[3].position.x = std::numeric_limits<float>::infinity();
  auto fromCode = buildTrackGeometry(coded);
  ASSERT_FALSE(fromCode);
  EXPECT_EQ(fromCode.message(), "control point 3 lies outside -10000..10000 m");
  // A fresh definition makes the zero resolution the one fault left; otherwise the infinite
  // coordinate would be enough for a refusal.
  coded = TrackDefinition::fromJson(ovalJson(), "oval").value();
  coded.resolution = 0;
  EXPECT_FALSE(buildTrackGeometry(coded));
}

TEST(TrackGeometry, NearbyRoadSearchesFindWhatATestOfEverySectionFinds) {
  // Figures of eight of several sizes and places, so that crossings fall on every side of the
  // binning cells; each section's bridge flag must be what comparing it with every other
  // section gives.
  for (float scale : {0.6f, 1.0f, 1.7f}) {
    for (float shift : {0.0f, 6.1f, 12.7f, 19.3f, 25.9f, -1234.5f}) {
      SCOPED_TRACE("scale " + std::to_string(scale) + ", shift " + std::to_string(shift));
      nlohmann::json points = nlohmann::json::array();
      const float xs[] = {0, 100, 200, 250, 200, 100, 0, -100, -200, -250, -200, -100};
      const float zs[] = {0, 100, 100, 0, -100, -100, 0, 100, 100, 0, -100, -100};
      // Points 0 and 6 share the crossing. Raising 5 to 7 lifts the second pass to 9 m together
      // with its approaches, while the first stays at 0.
      for (int i = 0; i < 12; ++i)
        points.push_back({{"x", xs[i] * scale + shift}, {"z", zs[i] * scale - shift},
                          {"elevation", i >= 5 && i <= 7 ? 9.0f : 0.0f}});
      auto def = TrackDefinition::fromJson({{"points", points}}, "eight");
      ASSERT_TRUE(def) << def.message();
      auto built = buildTrackGeometry(def.value());
      ASSERT_TRUE(built) << built.message();
      const TrackGeometry& g = built.value();
      const TrackDefinition& d = def.value();
      int bridges = 0;
      for (size_t i = 0; i < g.sections.size(); ++i) {
        const TrackSection& s = g.sections[i];
        bool expected = false;
        // This is the slow reference: it walks the even-numbered sections and stops at the first
        // that makes section i a bridge.
        for (size_t j = 0; j < g.sections.size() && !expected; j += 2) {
          const TrackSection& o = g.sections[j];
          float along = std::fabs(s.distance - o.distance);
          // Takes the shorter way round the loop. On a 1000 m lap, sections at 10 m and 990 m are
          // 20 m apart, not 980 m.
          along = std::min(along, g.length - along);
          float dx = s.centre.x - o.centre.x, dz = s.centre.z - o.centre.z;
          float reach = (s.width + o.width) * 0.5f + d.kerbWidth * 2 + d.barrierOffset * 2 + 8;
          // At least 60 m along the lap rules out the road's own neighbouring sections, and more
          // than 3 m of height marks the upper road only. The flags must match exactly, so a
          // change to the builder's rule has to be repeated here.
          expected = along >= 60 && dx * dx + dz * dz < reach * reach && s.centre.y > o.centre.y + 3;
        }
        EXPECT_EQ(s.bridge, expected) << "section " << i;
        bridges += s.bridge;
      }
      // Agreement alone would also hold if neither side found a bridge, so every size and place
      // must produce some.
      EXPECT_GT(bridges, 5);
    }
  }
}

}  // namespace
}  // namespace racer

namespace racer {
namespace {

TEST(TrackGeometry, EveryTriangleFacesTheWayItsNormalPoints) {
  TrackGeometry g = buildOval();
  for (const MeshData* m : {&g.road, &g.markings, &g.barriers, &g.fences, &g.embankments, &g.ground}) {
    for (size_t t = 0; t + 2 < m->indices.size(); t += 3) {
      const Vec3& a = m->positions[m->indices[t]];
      const Vec3& b = m->positions[m->indices[t + 1]];
      const Vec3& c = m->positions[m->indices[t + 2]];
      // The cross product follows the winding order, so a triangle wound the wrong way points
      // against its normal and would be culled or lit from behind. The first corner's normal
      // stands for the whole triangle.
      Vec3 face = Vec3::cross(b - a, c - a);
      // A triangle with almost no area has a direction made of rounding noise, so it is passed
      // over.
      if (face.sqrLength() < 1e-10f) continue;
      ASSERT_GT(Vec3::dot(face, m->normals[m->indices[t]]), 0.0f) << "triangle " << t / 3;
    }
  }
}

}  // namespace
}  // namespace racer

namespace racer {
namespace {

TEST(TrackGeometry, BankedBendsStayAboveTheGround) {
  auto json = ovalJson();
  // The right-hand side is built in full before it replaces p, so the old array can still be read
  // while the point turns into an object. At 15 degrees one road edge drops about 7 * sin(15
  // degrees) = 1.8 m below the centreline.
  for (auto& p : json["points"]) p = {{"x", p[0]}, {"z", p[1]}, {"banking", 15}};
  auto def = TrackDefinition::fromJson(json, "banked");
  ASSERT_TRUE(def) << def.message();
  auto g = buildTrackGeometry(def.value());
  ASSERT_TRUE(g) << g.message();
  for (const MeshData* m : {&g.value().road, &g.value().barriers})
    for (const Vec3& p : m->positions) ASSERT_GT(p.y, g.value().groundHeight) << "road below the ground";
}

}  // namespace
}  // namespace racer

namespace racer {
namespace {

// The drawn road surface is closed: the only open edges left are the feet of the two barriers.
// Without end faces, every kerb's start and end leaves a sliver across the shoulder, where its
// raised outer edge meets the flat edge of the next section, and the ground shows through.
TEST(TrackGeometry, TheDrawnRoadIsClosedWhereKerbsStartAndEnd) {
  using Key = std::tuple<long, long, long>;
  // Corners are compared by place, rounded to 0.1 mm, and not by index, because vertices at the
  // same spot may be stored more than once.
  auto key = [](const Vec3& p) {
    return Key{std::lround(p.x * 1e4f), std::lround(p.y * 1e4f), std::lround(p.z * 1e4f)};
  };
  auto edges = [&](const MeshData& m, auto&& visit) {
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
      for (int e = 0; e < 3; ++e) {
        Key a = key(m.positions[m.indices[t + e]]), b = key(m.positions[m.indices[t + (e + 1) % 3]]);
        // Ordering the two ends makes an edge the same whichever way a triangle runs along it, so
        // neighbours that share it meet under one key.
        visit(std::min(a, b), std::max(a, b));
      }
  };
  auto banked = ovalJson();
  for (auto& p : banked["points"]) p = {{"x", p[0]}, {"z", p[1]}, {"banking", 12}};
  for (const auto& [name, json] : {std::pair{"flat", ovalJson()}, std::pair{"banked", banked}}) {
    SCOPED_TRACE(name);
    auto def = TrackDefinition::fromJson(json, name);
    ASSERT_TRUE(def) << def.message();
    auto built = buildTrackGeometry(def.value());
    ASSERT_TRUE(built) << built.message();
    const TrackGeometry& g = built.value();
    // Counts the places where a kerb starts or ends, the seam of the lap included. With none of
    // them the test would never meet the case it is for.
    int kerbEnds = 0;
    for (size_t i = 0; i < g.sections.size(); ++i)
      kerbEnds += g.sections[i].kerb != g.sections[(i + 1) % g.sections.size()].kerb;
    ASSERT_GT(kerbEnds, 0);

    // An edge shared by two road triangles counts 2; a count of 1 means nothing in the road mesh
    // joins on there.
    std::map<std::pair<Key, Key>, int> roadEdges;
    edges(g.road, [&](const Key& a, const Key& b) { ++roadEdges[{a, b}]; });
    // The end faces may belong to the markings mesh instead of the road, so an edge found there
    // also counts as closed.
    std::set<std::pair<Key, Key>> drawnOnly;
    edges(g.markings, [&](const Key& a, const Key& b) { drawnOnly.insert({a, b}); });
    int open = 0;
    for (const auto& [edge, uses] : roadEdges) open += uses == 1 && !drawnOnly.count(edge);
    // Requiring the exact number catches a gap as well as a missing barrier: 400 sections would
    // have to leave 800 open edges.
    EXPECT_EQ(open, int(2 * g.sections.size()));  // one barrier foot per section and side
  }
}

}  // namespace
}  // namespace racer
