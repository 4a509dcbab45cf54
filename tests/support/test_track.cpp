/*
 * Builds a closed stadium-shaped circuit in a scene and answers questions about positions on it.
 * buildTestOval stores the layout first, because it then places the waypoints with centreline,
 * which reads it; floor, walls and dashboard come from the same numbers. The geometric methods
 * read the layout and nothing else, so they need no scene. centreline turns a distance into a
 * point and routeDistance turns a point back into a distance: both split the loop into first
 * straight, +Z bend, second straight and -Z bend, and must keep the same order and starting point.
 */
#include "support/test_track.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/math/mathf.h"
#include "platform/physics/box_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "vehicle/waypoint_circuit.h"

namespace racer {

namespace {

constexpr float kPi = mathf::kPi;
constexpr float kWallArcStepDeg = 5.0f;  // one wall box per this much of a bend

// The centre is given at road level; raising it by half the wall height puts the foot at y = 0.
// The box is long on its local z axis, which the look rotation turns along the wall.
void addWall(Scene& scene, GameObject& parent, const Vec3& centre, const Vec3& along, float length,
             const TestOvalLayout& layout) {
  GameObject& wall = scene.createObject("Wall", &parent);
  wall.setTag("Wall");
  wall.transform().setPositionAndRotation(centre + Vec3{0.0f, layout.wallHeight * 0.5f, 0.0f},
                                          Quat::lookRotation(along));
  wall.addComponent<BoxCollider>().size = Vec3{layout.wallThickness, layout.wallHeight, length};
}

}  // namespace

GameObject& buildTiledFloor(Scene& scene, float xMin, float xMax, float zMin, float zMax) {
  constexpr float kTile = 50.0f;
  GameObject& floor = scene.createObject("Floor");
  // Rounding up covers the whole range and may overrun the far side: 128 m gives 3 tiles, 150 m in
  // all. The minimum of 1 leaves a tile even for an empty or reversed range.
  const int nx = std::max(1, int(std::ceil((xMax - xMin) / kTile)));
  const int nz = std::max(1, int(std::ceil((zMax - zMin) / kTile)));
  for (int i = 0; i < nx; ++i) {
    for (int k = 0; k < nz; ++k) {
      GameObject& tile = scene.createObject("Floor Tile", &floor);
      tile.transform().setPosition(
          {xMin + kTile * (float(i) + 0.5f), -0.5f, zMin + kTile * (float(k) + 0.5f)});
      tile.addComponent<BoxCollider>().size = Vec3{kTile, 1.0f, kTile};
    }
  }
  return floor;
}

GameObject& buildDashboard(Scene& scene, float nitroSliderMax) {
  GameObject& dashboard = scene.createObject("Dashboard");
  for (const char* name : {"Speed Text", "MPH Text", "Gear Text"})
    scene.createObject(name, &dashboard).addComponent<Text>();
  scene.createObject("RPM Slider", &dashboard).addComponent<Slider>();
  scene.createObject("Nitro Slider", &dashboard).addComponent<Slider>().maxValue = nitroSliderMax;
  return dashboard;
}

float TestOval::length() const {
  return 2.0f * layout.straightLength + 2.0f * kPi * layout.bendRadius;
}

Vec3 TestOval::centreline(float d) const {
  const float straightLength = layout.straightLength, bendRadius = layout.bendRadius,
              bend = kPi * bendRadius;
  // Folds any distance into one lap: -1 m on the default oval of about 491.3 m becomes about 490.3
  // m. Distance 0 is the start of the first straight, at z = -60.
  d = mathf::repeat(d, length());
  if (d < straightLength) return {-bendRadius, 0.0f, d - straightLength * 0.5f};
  d -= straightLength;
  // Arc length over radius gives the angle into the bend. At 182.8 m on the default oval 62.8 m
  // remain after the straight, so phi is about pi / 2 and the point is (0, 0, 100).
  if (d < bend) {
    const float phi = d / bendRadius;
    return {-bendRadius * std::cos(phi), 0.0f, straightLength * 0.5f + bendRadius * std::sin(phi)};
  }
  d -= bend;
  if (d < straightLength) return {bendRadius, 0.0f, straightLength * 0.5f - d};
  d -= straightLength;
  const float phi = d / bendRadius;
  return {bendRadius * std::cos(phi), 0.0f, -straightLength * 0.5f - bendRadius * std::sin(phi)};
}

float TestOval::routeDistance(const Vec3& p) const {
  const float straightLength = layout.straightLength, bendRadius = layout.bendRadius,
              bend = kPi * bendRadius;
  const float half = straightLength * 0.5f;
  float d;
  if (std::fabs(p.z) <= half) {
    d = p.x < 0.0f ? p.z + half : straightLength + bend + (half - p.z);
  } else if (p.z > half) {
    // The angle round the bend's centre is measured from the -x side, so it grows from 0 to pi in
    // the driving direction: (0, 0, 100) gives pi / 2 and 120 + 62.8 = 182.8 m, the inverse of
    // centreline.
    d = straightLength + bendRadius * std::atan2(p.z - half, -p.x);
  } else {
    d = 2.0f * straightLength + bend + bendRadius * std::atan2(-(p.z + half), p.x);
  }
  return mathf::repeat(d, length());
}

float TestOval::lateralOffset(const Vec3& p) const {
  const float half = layout.straightLength * 0.5f, bendRadius = layout.bendRadius;
  if (std::fabs(p.z) <= half) return std::fabs(p.x) - bendRadius;
  const float cz = p.z > 0.0f ? half : -half;
  return std::sqrt(p.x * p.x + (p.z - cz) * (p.z - cz)) - bendRadius;
}

bool TestOval::onTrack(const Vec3& p, float margin) const {
  return std::fabs(lateralOffset(p)) <= layout.laneWidth * 0.5f - margin;
}

Vec3 TestOval::gridPosition(int slot, float height) const {
  // Pole 40 m up the first straight; every further slot 8 m back, alternating sides.
  const float across = (slot % 2 == 0 ? -1.0f : 1.0f) * layout.laneWidth * 0.2f;
  // By default slot 0 stands at z = -20 and slot 1 at z = -28. Slot 5 reaches z = -60, where the
  // straight begins, and later slots carry on in a straight line behind it.
  const float back = 8.0f * float(slot);
  return {-layout.bendRadius + across, height, -layout.straightLength * 0.5f + 40.0f - back};
}

TestOval buildTestOval(Scene& scene, const TestOvalLayout& layout) {
  TestOval oval;
  oval.layout = layout;
  const float straightLength = layout.straightLength, bendRadius = layout.bendRadius,
              half = straightLength * 0.5f;

  const float reach = bendRadius + layout.laneWidth + 10.0f;
  buildTiledFloor(scene, -reach, reach, -half - reach, half + reach);

  // Walls: one long box per straight and side, short boxes round the bends.
  GameObject& walls = scene.createObject("Walls");
  // Adding half the thickness puts the wall's face, not its middle, on the lane edge: 7 + 0.25 =
  // 7.25 m by default.
  const float offset = layout.laneWidth * 0.5f + layout.wallThickness * 0.5f;
  for (float side : {-1.0f, 1.0f}) {
    for (float lateral : {-offset, offset}) {
      const float x = side * (bendRadius + lateral);
      addWall(scene, walls, {x, 0.0f, 0.0f}, Vec3::forward(), straightLength, layout);
    }
  }
  for (float lateral : {-offset, offset}) {
    const float radius = bendRadius + lateral;
    const float step = kWallArcStepDeg * mathf::kDeg2Rad;
    // The chord spans one step at this wall's own radius, and the added thickness makes
    // neighbouring boxes overlap, which closes the joints. The default outer wall gets 94.5 *
    // sin(2.5 degrees) + 0.5, about 4.6 m.
    const float chord = 2.0f * radius * std::sin(step * 0.5f) + layout.wallThickness;
    for (float phi = step * 0.5f; phi < kPi; phi += step) {
      // Top bend round (0, +half), bottom bend round (0, -half), as the centreline runs.
      const Vec3 top{-radius * std::cos(phi), 0.0f, half + radius * std::sin(phi)};
      const Vec3 topAlong{std::sin(phi), 0.0f, std::cos(phi)};
      addWall(scene, walls, top, topAlong, chord, layout);
      const Vec3 bottom{radius * std::cos(phi), 0.0f, -half - radius * std::sin(phi)};
      const Vec3 bottomAlong{-std::sin(phi), 0.0f, -std::cos(phi)};
      addWall(scene, walls, bottom, bottomAlong, chord, layout);
    }
  }

  // Waypoints along the centreline from the start of the first straight, then the circuit.
  GameObject& circuitObject = scene.createObject("Test Oval Circuit");
  std::vector<float> distances;
  const float bend = kPi * bendRadius;
  for (int part = 0; part < 4; ++part) {
    const bool straight = part % 2 == 0;
    const float start = part == 0   ? 0.0f
                        : part == 1 ? straightLength
                        : part == 2 ? straightLength + bend
                                    : 2.0f * straightLength + bend;
    const float partLength = straight ? straightLength : bend;
    const int count = straight ? layout.waypointsPerStraight : layout.waypointsPerBend;
    // The end of a part is left out because it is the start of the next, and would otherwise
    // appear twice. A default straight gets waypoints at 0, 40 and 80 m from its start.
    for (int k = 0; k < count; ++k) distances.push_back(start + partLength * float(k) / float(count));
  }
  WaypointCircuit::WaypointList list;
  for (size_t i = 0; i < distances.size(); ++i) {
    GameObject& point = scene.createObject("Waypoint " + std::to_string(i), &circuitObject);
    const Vec3 here = oval.centreline(distances[i]);
    const Vec3 ahead = oval.centreline(distances[i] + 1.0f);
    point.transform().setPositionAndRotation(here, Quat::lookRotation(ahead - here));
    list.items.push_back(point.ref());
    oval.waypoints.push_back(&point);
  }
  auto& circuit = circuitObject.addComponent<WaypointCircuit>();
  circuit.waypointList = std::move(list);
  circuit.cachePositionsAndDistances();
  oval.circuit = &circuit;
  oval.circuitObject = &circuitObject;

  buildDashboard(scene, layout.nitroSliderMax);
  return oval;
}

}  // namespace racer
