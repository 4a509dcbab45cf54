#pragma once
// WaypointProgressTracker: follows one car's progress along the race route and
// keeps a target object a speed-dependent distance ahead of the car on it. The
// computer driver steers and brakes towards that target.
//
// Progress is a distance along the route that only grows: it advances once the
// car has passed the route point at the current progress distance, so the
// target runs ahead smoothly and a car that leaves the racing line never drags
// it backwards. The distance is not wrapped; it keeps growing lap after lap
// (the circuit wraps it when sampling).
//
// Sits on the car's root object. When `target` is left unset, start-up creates
// an empty object named "<car name> Waypoint Target" and uses it.
#include <cstdint>

#include "platform/json/enum_names.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "vehicle/waypoint_circuit.h"

namespace racer {

class GameObject;

class WaypointProgressTracker : public Behaviour {
 public:
  enum class ProgressStyle : int32_t {
    SmoothAlongRoute = 0,  ///< the target slides along the route ahead of the car
    PointToPoint = 1,      ///< the target jumps from waypoint to waypoint
  };

  // ---- Authored -------------------------------------------------------------------------
  Ref<WaypointCircuit> circuit;           ///< the route to follow
  float lookAheadForTargetOffset = 5.0f;  ///< fixed look-ahead of the target (m, >= 0)
  float lookAheadForTargetFactor = 0.1f;  ///< extra target look-ahead per m/s of speed (s, >= 0)
  float lookAheadForSpeedOffset =
      10.0f;  ///< fixed look-ahead of the point orienting the target (m, >= 0)
  float lookAheadForSpeedFactor =
      0.2f;  ///< extra orientation look-ahead per m/s of speed (s, >= 0)
  ProgressStyle progressStyle = ProgressStyle::SmoothAlongRoute;
  float pointToPointThreshold =
      4.0f;                ///< PointToPoint: distance to the target that moves it on (m, > 0)
  Ref<GameObject> target;  ///< moved ahead of the car; the computer driver's target

  // ---- Tracking state (written by the tracker every frame) --------------------------------
  float progressDistance = 0;  ///< route distance reached so far (m, not wrapped)
  int32_t progressNum = 0;     ///< PointToPoint: index of the current target waypoint
  Vec3 lastPosition;           ///< the car's position at the end of the previous frame
  float speed = 0;             ///< smoothed speed of the car from its movement (m/s)

  /// The route point at the current progress distance, refreshed every frame.
  const WaypointCircuit::RoutePoint& progressPoint() const { return progressPoint_; }

  /// Restarts progress at the start of the route (PointToPoint: the target goes to waypoint 0).
  void reset();
  /// Moves progress, forwards or backwards, to route distance `routeDistance` (m, wrapped into
  /// the lap progress is on), for a car just put down there at rest at `carPosition`; the
  /// target goes to its look-ahead from there at once.
  void restartAt(float routeDistance, const Vec3& carPosition);

  void onStart() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("circuit", circuit)("lookAheadForTargetOffset", lookAheadForTargetOffset)(
        "lookAheadForTargetFactor", lookAheadForTargetFactor)("lookAheadForSpeedOffset",
                                                              lookAheadForSpeedOffset)(
        "lookAheadForSpeedFactor", lookAheadForSpeedFactor)("progressStyle", progressStyle)(
        "pointToPointThreshold", pointToPointThreshold)("target", target);
  }
  RACER_REFLECT()

 private:
  void trackSmoothly(const Vec3& carPosition);
  void trackPointToPoint(const Vec3& carPosition);

  WaypointCircuit::RoutePoint progressPoint_;
  // Where on the route each of the three samplings found its stretch last frame.
  int32_t targetHint_ = 0, headingHint_ = 0, progressHint_ = 0;
};

RACER_ENUM_NAMES(WaypointProgressTracker::ProgressStyle, "SmoothAlongRoute", "PointToPoint")

}  // namespace racer
