#pragma once
// The test oval: a flat 200 m x 80 m stadium oval built in code for the drive
// model's tests and benches. Two 120 m straights along Z (at x = -40 and x = +40)
// joined by two half circles of 40 m radius round (0, 0, +-60); the lane is 14 m
// wide between walls (BoxColliders tagged "Wall"). Cars run clockwise seen from
// above: up the x = -40 straight towards +Z, right-hand bends.
//
// It also makes the read-outs a player's dashboard looks up ("Speed Text",
// "MPH Text", "Gear Text", "RPM Slider", "Nitro Slider"), so any car template
// starts on it.
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace racer {

class GameObject;
class Scene;
class WaypointCircuit;

struct TestOvalLayout {
  float straightLength = 120.0f;  ///< length of each straight (m, > 0)
  float bendRadius = 40.0f;       ///< centreline radius of the bends (m, > laneWidth / 2)
  float laneWidth = 14.0f;        ///< wall to wall (m, > 0)
  int waypointsPerStraight = 3;   ///< waypoints on each straight before its bend (>= 1)
  int waypointsPerBend = 6;       ///< waypoints on each bend, its start included (>= 2)
  float wallHeight = 1.0f;        ///< (m, > 0)
  float wallThickness = 0.5f;     ///< (m, > 0)
  float nitroSliderMax = 10.0f;   ///< range of the dashboard nitro bar (tank units, > 0)
};

struct TestOval {
  TestOvalLayout layout;
  WaypointCircuit* circuit = nullptr;
  GameObject* circuitObject = nullptr;
  std::vector<GameObject*> waypoints;

  /// Length of the centreline loop (m).
  float length() const;
  /// Where a car starts in grid slot `slot` (0 = pole): on the first straight, facing +Z,
  /// staggered back and across; `height` above the road for the root.
  Vec3 gridPosition(int slot, float height = 0.7f) const;
  Quat gridRotation() const { return Quat::identity(); }
  /// Distance along the centreline (0 at the start line, z = 0 on the first straight, growing
  /// clockwise) of the centreline point nearest to `p`, in [0, length()).
  float routeDistance(const Vec3& p) const;
  /// Signed distance of `p` from the centreline (m, + towards the outside of the oval).
  float lateralOffset(const Vec3& p) const;
  /// True when `p` lies between the walls (with `margin` m to spare on each side).
  bool onTrack(const Vec3& p, float margin = 0.0f) const;
  /// The centreline point at route distance `d` (any value; wraps).
  Vec3 centreline(float d) const;
};

/// A flat static floor, top at y = 0, covering x in [xMin, xMax] and z in [zMin, zMax] with
/// 50 m square boxes under one object named "Floor". Tiles rather than one huge box: wheel
/// rays against a box hundreds of metres across come out centimetres off, and cars then
/// never come to rest on it.
GameObject& buildTiledFloor(Scene& scene, float xMin, float xMax, float zMin, float zMax);

/// The read-outs a player's dashboard looks up: "Speed Text", "MPH Text", "Gear Text"
/// (Text), "RPM Slider" (0..1) and "Nitro Slider" (0..nitroSliderMax), under "Dashboard".
GameObject& buildDashboard(Scene& scene, float nitroSliderMax = 10.0f);

/// Builds the oval into `scene`: a flat floor, the walls, the circuit ("Test Oval Circuit",
/// with waypoints "Waypoint 0".."Waypoint n-1" under it) and the dashboard objects.
TestOval buildTestOval(Scene& scene, const TestOvalLayout& layout = {});

}  // namespace racer
