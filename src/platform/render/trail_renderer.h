#pragma once
// TrailRenderer: a ribbon along the path its object took (skid marks, light trails).
// While emitting, the object's position is recorded every frame it has moved at least
// minVertexDistance; points older than `time` seconds of game time fall off the end.
// The newest point follows the object, so the ribbon stays attached to it.
//
// Scene file: {"type": "TrailRenderer", "time": 10, "width": 0.25,
//              "startColor": [0, 0, 0, 0.8], "endColor": [0, 0, 0, 0],
//              "minVertexDistance": 0.1, "emitting": true, "alignment": "Surface"}
// "Surface" lays the ribbon flat across the object's up axis (skid marks on the road);
// "View" turns it to face the camera.
#include <cstddef>
#include <span>
#include <vector>

#include "platform/json/enum_names.h"
#include "platform/math/color.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

enum class TrailAlignment { Surface, View };
RACER_ENUM_NAMES(TrailAlignment, "Surface", "View")

class TrailRenderer : public Behaviour {
 public:
  struct Point {
    Vec3 position;  ///< world space (m)
    Vec3 up;        ///< the object's up when recorded (unit)
    double time;    ///< game time when recorded (s)
  };

  /// Points the buffer has room for from the start (it grows beyond when needed).
  static constexpr size_t kReservedPoints = 64;

  float time = 5.0f;               ///< how long a point stays (s, > 0)
  float width = 0.3f;              ///< ribbon width (m, >= 0)
  Color startColor{1, 1, 1, 1};    ///< colour at the object (newest point)
  Color endColor{1, 1, 1, 0};      ///< colour at the tail (points `time` old)
  float minVertexDistance = 0.1f;  ///< distance moved before a new point is added (m, >= 0)
  bool emitting = true;            ///< records new points; false lets the trail fade out
  TrailAlignment alignment = TrailAlignment::Surface;

  /// Points the buffer holds without growing (diagnostics, tests).
  size_t capacity() const { return points_.capacity(); }
  /// Points from the oldest to the newest.
  std::span<const Point> points() const { return {points_.data() + tail_, points_.size() - tail_}; }
  size_t pointCount() const { return points_.size() - tail_; }
  /// Drops every point (the buffer keeps its room).
  void clear() {
    points_.clear();
    tail_ = 0;
  }
  /// Records the object's pose at game time `now` and drops expired points
  /// (RenderWorld calls it once per frame).
  void record(double now);
  /// Colour of a point of age `age` seconds (startColor to endColor over `time`).
  Color colorAt(double age) const;

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("time", time)("width", width)("startColor", startColor)("endColor", endColor)(
        "minVertexDistance", minVertexDistance)("emitting", emitting)("alignment", alignment);
  }
  RACER_REFLECT()

 private:
  // Live points are points_[tail_..]; expired ones stay in front until they make up half
  // the buffer, so dropping the tail is amortised O(1) per point.
  std::vector<Point> points_;
  size_t tail_ = 0;
  double oldestTime_ = 0.0;  // points_[tail_].time while there are points
  bool headPinned_ = false;  // the newest point is a placeholder that follows the object
};

}  // namespace racer
