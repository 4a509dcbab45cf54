#include "race/opponent_assist.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "platform/core/bits.h"
#include "platform/core/log.h"
#include "platform/math/quat.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "race/race_manager.h"
#include "vehicle/car_ai_control.h"
#include "vehicle/car_controller.h"
#include "vehicle/waypoint_circuit.h"
#include "vehicle/waypoint_progress_tracker.h"

namespace racer {

RACER_REFLECT_IMPL(OpponentAssist)

void OpponentAssist::onStart() {
  controller = getComponent<CarController>();
  aiController = getComponent<CarAiControl>();
  progressTracker = getComponent<WaypointProgressTracker>();
  GameObject* manager = scene().find(kSceneManagerName);
  sceneManager = manager ? manager->getComponent<RaceManager>() : nullptr;
}

void OpponentAssist::onUpdate() {
  step(Time::deltaTime());
}

void OpponentAssist::turn(float degrees) {
  // Positive yaw turns clockwise seen from above (to the right).
  transform().rotate(Vec3::up(), degrees, Space::World);
}

float OpponentAssist::putBackDistance(WaypointCircuit& route, float targetDistance) const {
  // The stretch of the course between the last checkpoint passed and the next one.
  const RaceManager* race = sceneManager.get();
  if (!race || opponentNumber < 0 || size_t(opponentNumber) >= race->racerInfo.size())
    return targetDistance;
  const auto& checkpoints = race->checkpoints;
  const int count = int(checkpoints.size());
  if (count == 0) return targetDistance;
  const int passed = race->racerInfo[size_t(opponentNumber)].checkpointsPassed;
  const GameObject* next = checkpoints[size_t(passed % count)].get();
  const GameObject* last = checkpoints[size_t((passed + count - 1) % count)].get();
  if (!next || !last) return targetDistance;
  const float length = route.length();
  const auto ahead = [length](float from, float to) {
    const float gap = std::fmod(to - from, length);
    return gap < 0.0f ? gap + length : gap;
  };
  const float nextDistance = route.nearestDistance(next->transform().position());
  const float lastDistance = route.nearestDistance(last->transform().position());
  const float stretch = count == 1 ? length : ahead(lastDistance, nextDistance);
  // A target short of the next checkpoint (by more than a car's reach) is a good place.
  const float margin = std::min(kCheckpointMargin, 0.5f * stretch);
  if (ahead(lastDistance, targetDistance) <= stretch - margin) return targetDistance;
  return nextDistance - margin;
}

void OpponentAssist::putBack(const char* why) {
  WaypointProgressTracker& tracker = *progressTracker;
  GameObject& target = *tracker.target;
  const Vec3 from = transform().position();
  Vec3 to = target.transform().position();
  Quat facing = target.transform().rotation();
  // Never past the car's next checkpoint: a car put down beyond it could not pass it again
  // and would be put back for making no progress, over and over.
  if (WaypointCircuit* route = tracker.circuit.get()) {
    const float targetDistance = route->nearestDistance(to);
    const float distance = putBackDistance(*route, targetDistance);
    if (distance != targetDistance) {
      const WaypointCircuit::RoutePoint place = route->routePoint(distance);
      to = place.position;
      facing = Quat::lookRotation(place.direction);
    }
    tracker.restartAt(distance, to);
  }
  if (Log::level() <= LogLevel::Debug) {
    char line[200];
    std::snprintf(line, sizeof line,
                  "%s put back (%s) from (%.1f, %.1f, %.1f) to (%.1f, %.1f, %.1f)",
                  gameObject().name().c_str(), why, from.x, from.y, from.z, to.x, to.y, to.z);
    Log::debug("assist", line);
  }
  transform().setPositionAndRotation(to, facing);
  if (RigidBody* body = getComponent<RigidBody>()) {  // at rest, whatever it was doing
    body->setVelocity(Vec3::zero());
    body->setAngularVelocity(Vec3::zero());
  }
  ++putBacks_;
}

bool OpponentAssist::putBackNow() {
  if (!progressTracker) progressTracker = getComponent<WaypointProgressTracker>();
  const WaypointProgressTracker* tracker = progressTracker.get();
  if (!tracker || !tracker->target) return false;
  timer = 0.0f;
  stuckTimer = 0.0f;
  putBack("fallen");
  return true;
}

void OpponentAssist::feel(const PhysicsWorld& world, const RigidBody* self, const Vec3& origin,
                          const Vec3& direction, float length, bool& avoid, bool& other) {
  RaycastHit hit;
  if (!world.raycast(origin, direction, length, hit, self, true) || !hit.collider) {
    avoid = false;
    other = false;
    return;
  }
  const GameObject& touched = hit.collider->gameObject();
  if (touched.compareTag(kWaypointTag)) return;  // a checkpoint: keep what the ray knew
  if (touched.compareTag(avoidTagName)) {
    avoid = true;
  } else {
    other = true;
  }
}

PhysicsWorld& OpponentAssist::physicsWorld() {
  // The scene's systems live as long as the scene, so the lookup is done once per scene.
  Scene& s = scene();
  if (worldScene_ != &s) {
    world_ = &PhysicsWorld::get(s);
    worldScene_ = &s;
  }
  return *world_;
}

const Quat::HalfTurn& OpponentAssist::turnFor(Quat::HalfTurn& kept, float degrees) {
  if (bitCast<uint32_t>(kept.degrees) != bitCast<uint32_t>(degrees))
    kept = Quat::HalfTurn::of(degrees);
  return kept;
}

void OpponentAssist::step(float dt) {
  // Recovery: no checkpoint progress for too long, or stuck for too long.
  timer += dt;
  if (timer >= resetAfter) {
    timer = 0.0f;
    putBack("no progress");
  }
  if (stuckTimer >= stuckReset) {
    stuckTimer = 0.0f;
    putBack("stuck");
  }

  // Feelers from one unit above the car.
  const Transform& t = transform();
  const Vec3 origin{t.localPosition().x, t.position().y + 1.0f, t.localPosition().z};
  const Vec3 f = t.forward();
  const Vec3 up = t.up();
  const float diagonal = 1.5f * sideHitLength;
  static const Quat::HalfTurn kRight = Quat::HalfTurn::of(90.0f),
                              kLeft = Quat::HalfTurn::of(-90.0f);
  const Quat::HalfTurn& leftDiagonal = turnFor(leftTurn_, leftAngleDegree);
  const Quat::HalfTurn& rightDiagonal = turnFor(rightTurn_, rightAngleDegree);
  // All directions first, so they are worked out in one go rather than around the casts.
  const Vec3 leftDir = Quat::angleAxis(leftDiagonal, up) * f;
  const Vec3 rightDir = Quat::angleAxis(rightDiagonal, up) * f;
  const Vec3 rightSideDir = Quat::angleAxis(kRight, up) * f;
  const Vec3 leftSideDir = Quat::angleAxis(kLeft, up) * f;
  if (!body_) body_ = getComponent<RigidBody>();  // the feelers look past the car's own body
  const RigidBody* self = body_.get();
  const PhysicsWorld& world = physicsWorld();
  feel(world, self, origin, f, forwardHitLength, forwardHit, forwardOtherHit);
  feel(world, self, origin, leftDir, diagonal, leftHit, leftOtherHit);
  feel(world, self, origin, rightDir, diagonal, rightHit, rightOtherHit);
  feel(world, self, origin, rightSideDir, sideHitLength, rightSide, rightOtherSide);
  feel(world, self, origin, leftSideDir, sideHitLength, leftSide, leftOtherSide);

  // Caution and avoidance; turns wait for the race clock and the lap's first checkpoint.
  RaceManager& manager = *sceneManager;
  CarAiControl& driver = *aiController;
  const bool racing = manager.countUp;
  const int progress = manager.racerInfo.at(size_t(opponentNumber)).checkpointsPassed;
  const bool mayTurn = racing && progress != 0;
  if (!forwardHit && !rightHit && !leftHit) {
    driver.cautiousSpeedFactor = forwardOtherHit ? 0.35f : 0.5f;
  } else if (!leftOtherSide && !leftSide && !leftOtherHit && !leftHit && mayTurn) {
    driver.cautiousSpeedFactor = 1.0f;
    turn(-rotationSpeed * dt);
  } else if (!rightOtherSide && !rightSide && !rightHit && !rightOtherHit && mayTurn) {
    driver.cautiousSpeedFactor = 1.0f;
    turn(rotationSpeed * dt);
  } else {
    driver.cautiousSpeedFactor = 0.3f;
  }

  // Stuck against something: turn towards a free side (both free: the turns cancel).
  if (controller->speed < 1.0f && mayTurn && (rightOtherHit || leftOtherHit || forwardOtherHit)) {
    if (!leftSide && !leftOtherSide) turn(-10.0f * rotationSpeed * dt);
    if (!rightSide && !rightOtherSide) turn(10.0f * rotationSpeed * dt);
    stuckTimer += dt;
  } else {
    stuckTimer = 0.0f;
  }
}

}  // namespace racer
