/*
 * Moves progressDistance along with the car and places the target from it. Each update compares
 * the car with the route point at progressDistance, which advances when the car lies ahead of that
 * point along the route's heading. In the smooth style the target is placed first, from the
 * progress the previous frame left. onStart makes sure there is a target; circuit has to be set
 * before the first update.
 */
#include "vehicle/waypoint_progress_tracker.h"

#include <cmath>

#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(WaypointProgressTracker)

void WaypointProgressTracker::onStart() {
  if (!target) target = scene().createObject(gameObject().name() + " Waypoint Target").ref();
  reset();
}

void WaypointProgressTracker::reset() {
  progressDistance = 0;
  progressNum = 0;
  if (progressStyle == ProgressStyle::PointToPoint) {
    Transform& waypoint = circuit->waypoints()[size_t(progressNum)]->transform();
    target->transform().setPositionAndRotation(waypoint.position(), waypoint.rotation());
  }
}

void WaypointProgressTracker::restartAt(float routeDistance, const Vec3& carPosition) {
  WaypointCircuit& route = *circuit;
  // length() is 0 before the first sampling, and fmod by 0 would give NaN.
  route.routePosition(0.0f);  // fixes the loop length
  const float length = route.length();
  // The signed gap from the current progress, wrapped into half a loop either way.
  float gap = std::fmod(routeDistance - progressDistance, length);
  // On a 1000 m loop with progress 2950 and a restart at 20, fmod gives -930, the next line makes
  // that 70, and progress becomes 3020: 20 m into the next lap.
  if (gap > 0.5f * length) gap -= length;
  if (gap < -0.5f * length) gap += length;
  progressDistance += gap;
  speed = 0;
  // Otherwise the next update would count the move to the new place as driving, and speed would
  // jump.
  lastPosition = carPosition;
  if (progressStyle == ProgressStyle::SmoothAlongRoute) {
    Transform& t = target->transform();
    t.setPosition(route.routePosition(progressDistance + lookAheadForTargetOffset, targetHint_));
    t.setRotation(Quat::lookRotation(
        route.routePoint(progressDistance + lookAheadForSpeedOffset, headingHint_).direction));
  }
}

void WaypointProgressTracker::onUpdate() {
  const Vec3 carPosition = transform().position();
  if (progressStyle == ProgressStyle::SmoothAlongRoute)
    trackSmoothly(carPosition);
  else
    trackPointToPoint(carPosition);
}

void WaypointProgressTracker::trackSmoothly(const Vec3& carPosition) {
  const float dt = Time::deltaTime();
  // Closes the fraction dt of the gap to the measured speed: from 10 towards 20 m/s at dt 0.02
  // gives 10.2. A dt of 0 would divide by zero.
  if (dt > 0) speed = mathf::lerp(speed, (lastPosition - carPosition).length() / dt, dt);

  Transform& t = target->transform();
  // Only the position of the target point is used: no heading sample for it.
  WaypointCircuit& route = *circuit;
  t.setPosition(route.routePosition(
      progressDistance + lookAheadForTargetOffset + lookAheadForTargetFactor * speed, targetHint_));
  t.setRotation(Quat::lookRotation(
      route
          .routePoint(progressDistance + lookAheadForSpeedOffset + lookAheadForSpeedFactor * speed,
                      headingHint_)
          .direction));

  progressPoint_ = route.routePoint(progressDistance, progressHint_);
  const Vec3 delta = progressPoint_.position - carPosition;
  // Past the progress point: catch up by half the gap each frame.
  if (Vec3::dot(delta, progressPoint_.direction) < 0) progressDistance += delta.length() * 0.5f;

  lastPosition = carPosition;
}

void WaypointProgressTracker::trackPointToPoint(const Vec3& carPosition) {
  Transform& t = target->transform();
  const auto& waypoints = circuit->waypoints();
  // Measured to where the last frame left the target; the modulo leads from the last waypoint back
  // to 0.
  if ((t.position() - carPosition).length() < pointToPointThreshold)
    progressNum = int32_t((size_t(progressNum) + 1) % waypoints.size());

  Transform& waypoint = waypoints[size_t(progressNum)]->transform();
  t.setPositionAndRotation(waypoint.position(), waypoint.rotation());

  progressPoint_ = circuit->routePoint(progressDistance, progressHint_);
  const Vec3 delta = progressPoint_.position - carPosition;
  if (Vec3::dot(delta, progressPoint_.direction) < 0) progressDistance += delta.length();

  lastPosition = carPosition;
}

}  // namespace racer
