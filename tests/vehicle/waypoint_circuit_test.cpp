// Route sampling on a small closed circuit: the distance table, straight and
// smoothed positions, wrapping, the direction probe across the start, and the
// nearest route distance of a point.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "game/game_registry.h"
#include "platform/math/mathf.h"
#include "platform/startup/standard_engine.h"
#include "vehicle/waypoint_circuit.h"

namespace racer {
namespace {

// Samples small closed circuits and compares the results with hand-worked values or with an
// independent calculation, referencePosition(). The fixture fills a waypoint list while its object
// is inactive and then activates it, at which point the circuit caches its positions and
// cumulative distances. Later sampling works from those tables, and the loop length is available
// only after a first sampling. The tests cover wrapping, smoothing, search hints, the direction
// probe, nearest distances and loading from scene data.
constexpr float kTol = 1e-4f;
// Length of the test triangle: two legs of 10 m and the closing diagonal, the square root of 10 x
// 10 + 10 x 10.
const float kLoop = 20.0f + std::sqrt(200.0f);  // 34.142...

void expectNear(const Vec3& actual, const Vec3& expected, float tol = kTol) {
  EXPECT_NEAR(actual.x, expected.x, tol);
  EXPECT_NEAR(actual.y, expected.y, tol);
  EXPECT_NEAR(actual.z, expected.z, tol);
}

struct RouteCircuit : ::testing::Test {
  RouteCircuit() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Test");

  /// A circuit through `positions`, created (and cached) once the list is filled.
  WaypointCircuit& makeCircuit(const std::vector<Vec3>& positions, bool smooth) {
    GameObject& o = scene.createObject("Race Scene Manager");
    // Held inactive while the list is filled; on an active object the tables would be cached
    // before the waypoints are in.
    o.setActive(false);
    auto& c = o.addComponent<WaypointCircuit>();
    c.smoothRoute = smooth;
    for (size_t k = 0; k < positions.size(); ++k) {
      GameObject& w = scene.createObject("Waypoint " + std::to_string(k));
      w.transform().setPosition(positions[k]);
      c.waypointList.items.push_back(w.ref());
    }
    o.setActive(true);
    return c;
  }
  WaypointCircuit& triangle(bool smooth) {
    return makeCircuit({{0, 0, 0}, {10, 0, 0}, {10, 0, 10}}, smooth);
  }
};

TEST_F(RouteCircuit, CachesPositionsAndCumulativeDistancesOnCreation) {
  WaypointCircuit& c = triangle(true);
  EXPECT_EQ(c.numPoints, 3);
  // The tables hold one entry more than there are waypoints. The extra one repeats waypoint 0 at
  // the full loop length, so the closing stretch can be read like the others.
  ASSERT_EQ(c.distances.size(), 4u);
  const float expected[] = {0, 10, 20, kLoop};
  for (size_t k = 0; k < 4; ++k) EXPECT_NEAR(c.distances[k], expected[k], kTol) << k;
  ASSERT_EQ(c.points.size(), 4u);
  EXPECT_EQ(c.points[3], c.points[0]);
  EXPECT_EQ(c.length(), 0.0f);  // fixed by the first sampling
  c.routePosition(1);
  EXPECT_NEAR(c.length(), kLoop, kTol);
}

TEST_F(RouteCircuit, SamplesPositionsAlongTheLoop) {
  // The smooth result at 5 m is the Catmull-Rom midpoint of waypoints 2, 0, 1 and 2, with weights
  // -1, 9, 9 and -1 over 16: x = (-10 + 0 + 90 - 10) / 16 = 4.375 and z = (-10 - 10) / 16 = -1.25.
  // The curve swings outside the straight leg.
  struct Case {
    bool smooth;
    float dist;
    Vec3 expected;
  } cases[] = {
      {false, 5, {5, 0, 0}},
      {true, 5, {4.375f, 0, -1.25f}},
      {false, 15, {10, 0, 5}},
      {false, 20 + std::sqrt(50.0f), {5, 0, 5}},  // middle of the closing segment
      {false, 0, {0, 0, 0}},
      {true, 0, {0, 0, 0}},
      {false, kLoop, {0, 0, 0}},
      {true, kLoop, {0, 0, 0}},
      {true, 10, {10, 0, 0}},  // the spline passes through every waypoint
      {true, 20, {10, 0, 10}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << "smooth " << k.smooth << " dist " << k.dist);
    WaypointCircuit& c = triangle(k.smooth);
    expectNear(c.routePosition(k.dist), k.expected);
  }
}

TEST_F(RouteCircuit, SmoothSamplingKeepsItsControlPoints) {
  WaypointCircuit& c = triangle(true);
  c.routePosition(5);
  // At 5 m the car is between waypoints 0 and 1. The control point before them wraps back to
  // waypoint 2, and with three waypoints the one after them is waypoint 2 as well.
  EXPECT_EQ(c.control0, (Vec3{10, 0, 10}));
  EXPECT_EQ(c.control1, (Vec3{0, 0, 0}));
  EXPECT_EQ(c.control2, (Vec3{10, 0, 0}));
  EXPECT_EQ(c.control3, (Vec3{10, 0, 10}));
  EXPECT_FLOAT_EQ(c.i, 0.5f);
  EXPECT_EQ(c.p0n, 2);
  EXPECT_EQ(c.p1n, 0);
  EXPECT_EQ(c.p2n, 1);
  EXPECT_EQ(c.p3n, 2);
}

TEST_F(RouteCircuit, AnyDistanceWrapsAroundTheLoop) {
  for (bool smooth : {false, true}) {
    SCOPED_TRACE(smooth ? "smooth" : "straight");
    WaypointCircuit& c = triangle(smooth);
    // This sampling has to come before length() is read, or the length would still be 0 and the
    // distances below would not be whole laps apart.
    c.routePosition(0);
    const float len = c.length();
    expectNear(c.routePosition(-1), c.routePosition(len - 1));
    expectNear(c.routePosition(len + 3), c.routePosition(3), 1e-3f);
    expectNear(c.routePosition(-2 * len + 12), c.routePosition(12), 1e-3f);
    expectNear(c.routePosition(7 * len + 25), c.routePosition(25), 1e-3f);
  }
}

TEST_F(RouteCircuit, NearestDistanceFindsTheClosestPointOfTheWholeLoop) {
  WaypointCircuit& c = triangle(false);
  const float diagonal = std::sqrt(200.0f);
  // Expected values are the distance at the start of the leg plus the way along it: (12, 0, 7)
  // projects onto (10, 0, 7), so 10 + 7 = 17. The last point lies 0.42 m before the end of the
  // loop, and the answer has to be near 33.72, not near 0.
  const std::tuple<const char*, Vec3, float> cases[] = {
      {"on the first leg", {5, 0, 0}, 5.0f},
      {"on the second leg", {10, 0, 4}, 14.0f},
      {"beside and above the first leg", {5, 1, -2}, 5.0f},
      {"outside the second leg", {12, 0, 7}, 17.0f},
      {"mid-diagonal", {5, 0, 5}, 20.0f + 0.5f * diagonal},
      {"just after the start", {0.5f, 0, 0}, 0.5f},
      {"just before the start, on the closing leg", {0.3f, 0, 0.3f},
       kLoop - std::sqrt(0.18f)},
  };
  for (const auto& [what, point, expected] : cases) {
    SCOPED_TRACE(what);
    EXPECT_NEAR(c.nearestDistance(point), expected, 0.03f);
  }
  // On the smoothed route every sampled position finds its own distance again.
  WaypointCircuit& smooth = triangle(true);
  for (float d : {0.7f, 9.0f, 16.5f, 30.0f}) {
    SCOPED_TRACE(d);
    expectNear(smooth.routePosition(smooth.nearestDistance(smooth.routePosition(d))),
               smooth.routePosition(d), 0.03f);
  }
}

TEST_F(RouteCircuit, RoutePointDirectionProbesAheadAcrossTheStart) {
  WaypointCircuit& c = triangle(false);
  WaypointCircuit::RoutePoint p = c.routePoint(5);
  expectNear(p.position, {5, 0, 0});
  expectNear(p.direction, {1, 0, 0});

  // Here the position is about (0.035, 0, 0.035) on the diagonal and the probe lands at (0.05, 0,
  // 0) on the first leg. The direction between them has a positive x, while the diagonal alone
  // runs towards negative x.
  const float d = kLoop - 0.05f;  // the probe 0.1 m further lies past waypoint 0
  p = c.routePoint(d);
  const Vec3 before = c.routePosition(d);
  const Vec3 after = c.routePosition(0.05f);
  expectNear(p.position, before);
  expectNear(p.direction, (after - before).normalized());
  EXPECT_NEAR(p.direction.length(), 1.0f, kTol);
  EXPECT_GT(p.direction.x, 0.0f);  // already turning onto the first straight
}

/// The route position worked out from the cached tables alone: a binary search for the
/// stretch, then the spline through its four control points or the straight segment.
Vec3 referencePosition(const WaypointCircuit& c, float dist) {
  const int32_t n = c.numPoints;
  const float len = c.distances[size_t(n)];
  // Using floor makes negative distances wrap too: -1 gives a floor of -1 and becomes len - 1.
  dist = dist - std::floor(dist / len) * len;
  // Finds the first waypoint at or beyond the distance, so an exact hit belongs to the stretch
  // that ends there. Past the last waypoint the result is n, the closing stretch.
  const int32_t point = int32_t(
      std::lower_bound(c.distances.begin(), c.distances.begin() + n, dist) - c.distances.begin());
  // The search gives 0 only at distance 0. The stretch is then taken as the one from the last
  // waypoint, and the fraction comes out as 1, which is waypoint 0 itself.
  const int32_t p1 = point == 0 ? n - 1 : point - 1;
  // The two distances differ even with a doubled waypoint: the search stops at the first of two
  // equal entries, so the stretch of zero length between them is not selected.
  const float t = mathf::inverseLerp(c.distances[size_t(p1)], c.distances[size_t(point)], dist);
  if (!c.smoothRoute)
    return c.points[size_t(p1)] + (c.points[size_t(point)] - c.points[size_t(p1)]) * t;
  // The outer control points wrap at both ends. With n = 7, a stretch ending at waypoint 1 takes
  // point 6 before it, and the closing stretch, where point is 7, takes point 1 after it.
  const int32_t p0 = point >= 2 ? point - 2 : point + n - 2;
  const int32_t p2 = point == n ? 0 : point;
  const int32_t p3 = point + 1 >= n ? point + 1 - n : point + 1;
  return WaypointCircuit::catmullRom(c.points[size_t(p0)], c.points[size_t(p1)],
                                     c.points[size_t(p2)], c.points[size_t(p3)], t);
}

TEST_F(RouteCircuit, SamplingFromAnyHintGivesTheSearchedPositionToTheBit) {
  // Uneven spacing, a doubled waypoint (a stretch of zero length) and a climb.
  const std::vector<Vec3> route = {{0, 0, 0},   {3, 0, 0},   {3, 0, 0},  {40, 2, 5},
                                   {41, 3, 30}, {10, 1, 42}, {-8, 0, 20}};
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "straight");
    WaypointCircuit& c = makeCircuit(route, smooth);
    const float len = c.distances.back();
    int32_t carried = 0;  // follows the samplings, as a car's tracker does
    // Runs from just over one lap behind the start to three laps ahead, so negative distances and
    // several wraps are covered.
    for (float d = -len - 0.3f; d < 3 * len; d += 0.37f) {
      SCOPED_TRACE(::testing::Message() << "dist " << d);
      const Vec3 expected = referencePosition(c, d);
      // The comparison is exact, with no tolerance. Reordering the arithmetic in the sampling can
      // change the last bit and fail this even when the result is equally accurate.
      EXPECT_EQ(c.routePosition(d, carried), expected);
      // With seven waypoints, -4, 7 and 1000 are not valid waypoint indices. A hint may affect
      // where the search starts but not what it finds.
      for (int32_t hint : {-4, 0, 2, 3, 7, 1000}) {
        int32_t h = hint;
        EXPECT_EQ(c.routePosition(d, h), expected) << "hint " << hint;
        EXPECT_EQ(h, carried);  // every hint ends on the stretch found
      }
      EXPECT_EQ(c.routePosition(d), expected);
    }
    for (float d : {0.0f, 3.0f, len, 2 * len}) {  // exactly on waypoints and the start
      int32_t h = 5;
      EXPECT_EQ(c.routePosition(d, h), referencePosition(c, d)) << "dist " << d;
    }
  }
}

TEST_F(RouteCircuit, HintedRoutePointMatchesThePlainOne) {
  WaypointCircuit& c = makeCircuit({{0, 0, 0}, {20, 0, 0}, {25, 0, 15}, {5, 0, 20}}, true);
  // The hint is carried from call to call, so each sampling starts from the stretch left by the
  // one before. The loop is about 77.04 m long, so 200 m wraps twice, to about 45.9 m.
  int32_t hint = 3;
  for (float d : {0.0f, 19.95f, 33.0f, 61.9f, 200.0f}) {
    const WaypointCircuit::RoutePoint hinted = c.routePoint(d, hint);
    const WaypointCircuit::RoutePoint plain = c.routePoint(d);
    EXPECT_EQ(hinted.position, plain.position) << d;
    EXPECT_EQ(hinted.direction, plain.direction) << d;
  }
}

TEST_F(RouteCircuit, RoutePointLeavesItsProbeSamplingOnRecord) {
  for (bool smooth : {true, false}) {
    SCOPED_TRACE(smooth ? "smooth" : "straight");
    WaypointCircuit& c = makeCircuit({{0, 0, 0}, {20, 0, 0}, {25, 0, 15}, {5, 0, 20}}, smooth);
    // The probe 0.1 m on crosses into the next stretch (waypoint 1 is at 20 m).
    for (float d : {7.0f, 19.95f}) {
      SCOPED_TRACE(::testing::Message() << "dist " << d);
      c.routePosition(d + 0.1f);
      const auto expected = std::make_tuple(c.p0n, c.p1n, c.p2n, c.p3n, c.i, c.control0, c.control1,
                                            c.control2, c.control3);
      // Without this, a routePoint() that recorded nothing would still find the expected values
      // left over from the sampling above.
      c.routePosition(d + 30.0f);  // something else on record in between
      // The position is sampled first and the probe last, so the fields describe the point 0.1 m
      // ahead. For 19.95 that is 20.05, already on the second stretch.
      c.routePoint(d);
      EXPECT_EQ(std::make_tuple(c.p0n, c.p1n, c.p2n, c.p3n, c.i, c.control0, c.control1, c.control2,
                                c.control3),
                expected);
    }
  }
}

TEST_F(RouteCircuit, MovingWaypointsAfterCreationLeavesTheRoute) {
  WaypointCircuit& c = triangle(false);
  c.waypoints()[1]->transform().setPosition({50, 0, 0});
  // Distance 10 is where waypoint 1 was cached. Mixing the cached distances with the waypoint's
  // present position would give (50, 0, 0).
  expectNear(c.routePosition(10), {10, 0, 0});
}

TEST_F(RouteCircuit, FewerThanTwoWaypointsCacheNothingAndSamplingFails) {
  WaypointCircuit& c = makeCircuit({{1, 2, 3}}, true);
  // The count is set although the tables stay empty, so a non-zero numPoints does not mean that
  // the circuit can be sampled.
  EXPECT_EQ(c.numPoints, 1);
  EXPECT_TRUE(c.distances.empty());
  EXPECT_THROW(c.routePosition(0), std::exception);
  EXPECT_THROW(c.routePoint(0), std::exception);
}

TEST_F(RouteCircuit, ReadsWaypointReferencesFromASceneFile) {
  // The circuit's object comes first and refers to waypoints listed after it, and to itself. The
  // references therefore have to be resolved once the objects exist, and before the circuit caches
  // its route.
  auto doc = nlohmann::json::parse(R"({"objects": [
    {"id": 1, "name": "Race Scene Manager",
     "components": [{"type": "WaypointCircuit", "smoothRoute": false,
                     "waypointList": {"circuit": {"ref": 1, "type": "WaypointCircuit"},
                                      "items": [{"ref": 2}, {"ref": 3}, {"ref": 4}]}}]},
    {"id": 2, "name": "W0", "position": [0, 0, 0]},
    {"id": 3, "name": "W1", "position": [10, 0, 0]},
    {"id": 4, "name": "W2", "position": [10, 0, 10]}]})");
  ASSERT_TRUE(scene.loadObjects(doc, "route.json").isOk());
  auto* c = scene.find("Race Scene Manager")->getComponent<WaypointCircuit>();
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->waypointList.circuit.get(), c);
  ASSERT_EQ(c->distances.size(), 4u);
  EXPECT_NEAR(c->distances[3], kLoop, kTol);
  expectNear(c->routePosition(15), {10, 0, 5});
}

}  // namespace
}  // namespace racer
