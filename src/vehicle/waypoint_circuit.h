#pragma once
// WaypointCircuit: the closed race route through an ordered list of waypoint
// objects, sampled by distance travelled along it. After the last waypoint the
// route runs back to the first; any distance (negative, or beyond the length)
// wraps around the loop. Between waypoints the route is a uniform Catmull-Rom
// spline (smoothRoute) or straight segments.
//
// The waypoint positions are cached once, when the circuit is created; moving
// the waypoints afterwards does not change the route. Caching also lays out one
// entry per stretch of the route (its point indices, distance span and spline
// coefficients), so a sampling finds its stretch and evaluates it without
// rebuilding them. Sampling allocates nothing; it keeps the indices and control
// points of the last sampling on the object, so it is not re-entrant
// (everything runs on the game thread).
//
// Finding the stretch starts from a hint: the stretch of the caller's previous
// sampling. Callers that sample near the same distance every frame (a car's
// progress tracker) keep their own hints and find their stretch in a step or
// two; the plain overloads share one hint on the circuit. The hint only speeds
// the search up: any hint gives the same point as a binary search would.
//
// Scene file: {"type": "WaypointCircuit", "smoothRoute": true,
//              "waypointList": {"items": [{"ref": 11}, {"ref": 12}, ...]}}
#include <cstdint>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class WaypointCircuit : public Behaviour {
 public:
  /// A point on the route and the route's heading there.
  struct RoutePoint {
    Vec3 position;   ///< world space (m)
    Vec3 direction;  ///< unit length

    RoutePoint() = default;
    RoutePoint(const Vec3& p, const Vec3& d) : position(p), direction(d) {}
  };

  /// The authored waypoints.
  class WaypointList {
   public:
    Ref<WaypointCircuit> circuit;        ///< owning circuit (editor tooling only; never read here)
    std::vector<Ref<GameObject>> items;  ///< waypoints in route order

    template <class V>
    void reflect(V& v) {
      v("circuit", circuit)("items", items);
    }
  };

  // ---- Authored -------------------------------------------------------------------------
  WaypointList waypointList;
  bool smoothRoute = true;  ///< true: Catmull-Rom spline; false: straight segments
  float editorVisualisationSubsteps =
      100;  ///< line pieces of the smoothed route in the editor (> 0)

  // ---- Cache, filled in onCreate --------------------------------------------------------
  // Sampling runs on the stretches laid out along with these; to change the route, move the
  // waypoints and call cachePositionsAndDistances again.
  int32_t numPoints = 0;     ///< number of waypoints
  std::vector<Vec3> points;  ///< waypoint positions; the extra last entry repeats waypoint 0
  std::vector<float>
      distances;  ///< cumulative straight-line distance at each point (m); last = loop length

  // ---- Scratch state of the last sampling -------------------------------------------------
  int32_t p0n = 0, p1n = 0, p2n = 0, p3n = 0;  ///< indices of the points used
  float i = 0;                                 ///< interpolation fraction
  Vec3 control0, control1, control2, control3;  ///< control points of the last smoothed sampling

  /// Length of the closed loop (m); 0 until the first sampling fixes it.
  float length() const { return length_; }
  /// The authored waypoints in route order.
  const std::vector<Ref<GameObject>>& waypoints() const { return waypointList.items; }

  /// Position on the route `dist` metres from waypoint 0 (any value; wraps). Throws when
  /// fewer than 2 waypoints were cached, which ends the calling step.
  Vec3 routePosition(float dist) { return routePosition(dist, hint_); }
  /// The same, searching from the caller's `hint` (any value; left at the stretch found).
  Vec3 routePosition(float dist, int32_t& hint);
  /// The position at `dist` and the unit direction towards the position 0.1 m further on.
  RoutePoint routePoint(float dist) { return routePoint(dist, hint_); }
  /// The same, searching from the caller's `hint` (any value; left at the stretch found).
  RoutePoint routePoint(float dist, int32_t& hint);

  /// Route distance (0 .. length) of the route point nearest to `position` (m). Looks along
  /// the whole loop, so it costs a few thousand samplings: for rare events, not every frame.
  /// Throws as routePosition does.
  float nearestDistance(const Vec3& position);

  /// Caches the waypoint positions and distances (also called on creation).
  void cachePositionsAndDistances();

  /// Uniform Catmull-Rom spline through p1 (t = 0) and p2 (t = 1).
  static Vec3 catmullRom(const Vec3& p0, const Vec3& p1, const Vec3& p2, const Vec3& p3, float t);

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("waypointList", waypointList)("smoothRoute", smoothRoute)("editorVisualisationSubsteps",
                                                                editorVisualisationSubsteps);
  }
  RACER_REFLECT()

 private:
  // The stretch ending at cached point k (k in [0, n]; the entry for 0 closes the loop).
  struct Stretch {
    int32_t p0n, p1n, p2n, p3n;  // the indices a smoothed sampling reports
    int32_t straightEnd;         // far point of a straight sampling (k itself, unwrapped)
    float from;                  // distances[p1n] (m)
    float span;                  // distances[k] - from (m)
    bool flat;                   // distances[p1n] == distances[k]: sampled at its near end
    Vec3 control0, control1, control2, control3;  // the control points a smoothed sampling reports
    Vec3 a, b, c, d;             // spline 0.5 (a + b t + c t^2 + d t^3) from control0..control3
    Vec3 near, step;             // straight: near + step t
  };
  void layOutStretches();
  void prepareSampling();  // throws without a usable cache
  template <bool kRecord>  // kRecord: leave the indices and control points on the object
  Vec3 sample(float dist, int32_t& hint);
  int32_t findPoint(float dist, int32_t hint) const;
  int32_t findPointInOrder(float dist) const;

  float length_ = 0;
  bool ascending_ = true;     // distances never fall (no waypoint missing)
  int32_t hint_ = 0;          // stretch of the last sampling through the plain overloads
  int32_t stretchCount_ = 0;  // entries laid out in stretches_
  std::vector<Stretch> stretches_;
};

}  // namespace racer
