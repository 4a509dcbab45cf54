#pragma once
// OpponentAssist: the opponent assist on every computer-driven car. Every frame it
// casts five feeler rays (ahead, two diagonals, two sides), sorts what they touch
// into cars to steer around (the avoid tag) and other obstacles (walls), sets
// the computer driver's caution, nudges the car's heading around obstacles and
// out of dead ends, and puts the car back on the route, at rest, at its tracker's
// target when it has made no checkpoint progress for resetAfter seconds or has
// been stuck for stuckReset seconds. A target past the car's next checkpoint (or
// within kCheckpointMargin of it) is not used: the car goes onto the route that
// far short of the checkpoint instead, so that it still has it to pass, and its
// tracker starts again from there. The race manager restarts the no-progress
// timer (resetTimer) whenever the car passes its next checkpoint.
//
// Scene and template files name this type "Vek_AIHelper" (docs/type-names.md).
#include <cstdint>
#include <string>

#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CarAiControl;
class CarController;
class PhysicsWorld;
class RigidBody;
class Scene;
class RaceManager;
class WaypointCircuit;
class WaypointProgressTracker;

class OpponentAssist : public Behaviour {
 public:
  // ---- Authored (car template) ---------------------------------------------------------------
  float forwardHitLength = 0.0f;  ///< length of the forward ray (m, >= 0)
  float sideHitLength = 0.0f;     ///< length of the side rays; diagonals are 1.5x (m, >= 0)
  float leftAngleDegree = 0.0f;   ///< turn of the left diagonal from ahead, + = right (deg, < 0)
  float rightAngleDegree = 0.0f;  ///< turn of the right diagonal (deg, > 0)
  std::string avoidTagName;       ///< tag of the obstacles to steer around
  float rotationSpeed = 0.0f;     ///< turning rate of the nudges (deg/s, >= 0)
  float resetAfter = 0.0f;        ///< no-progress time before a put-back (s, 20..120)
  float respawnYOffset = 0.0f;    ///< not used by the assist
  int32_t opponentNumber = 0;     ///< racer index of this car; set at spawn (read only)

  // ---- Feeler flags: (steer-around, other) per ray; kept until a ray changes them ---------------
  bool forwardHit = false;
  bool rightHit = false;
  bool leftHit = false;
  bool rightSide = false;
  bool leftSide = false;
  bool forwardOtherHit = false;
  bool rightOtherHit = false;
  bool leftOtherHit = false;
  bool rightOtherSide = false;
  bool leftOtherSide = false;

  float timer = 0.0f;       ///< time since the last accepted checkpoint or put-back (s)
  float stuckTimer = 0.0f;  ///< time stuck without a break (s)
  float stuckReset = 0.0f;  ///< stuck time before a put-back (s, > 0); authored
  Ref<RaceManager> sceneManager;
  Vec3 tempPosition;  ///< not used by the assist
  Ref<CarController> controller;
  Ref<CarAiControl> aiController;
  Ref<WaypointProgressTracker> progressTracker;

  /// Tag of the checkpoints, whose hits leave a ray's flags as they were.
  static constexpr const char* kWaypointTag = "Waypoint";
  /// How far short of its next checkpoint a car is put back at the latest (m, along the route).
  static constexpr float kCheckpointMargin = 10.0f;
  /// Name of the object carrying the race manager.
  static constexpr const char* kSceneManagerName = "Race Scene Manager";

  template <class V>
  void reflect(V& v) {
    v("forwardHitLength", forwardHitLength)("sideHitLength", sideHitLength)(
        "leftAngleDegree", leftAngleDegree)("rightAngleDegree", rightAngleDegree)(
        "avoidTagName", avoidTagName)("rotationSpeed", rotationSpeed)("resetAfter", resetAfter)(
        "respawnYOffset", respawnYOffset)("opponentNumber", opponentNumber)("stuckReset",
                                                                            stuckReset);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Restarts the no-progress timer (the car passed its next checkpoint).
  void resetTimer() { timer = 0.0f; }

  /// Route distance where the car goes when its tracker's target lies at `targetDistance` on
  /// `route`: the target's own, unless that is not short of the next checkpoint.
  float putBackDistance(WaypointCircuit& route, float targetDistance) const;

  /// Puts the car back on the route now, at its tracker's target, as the recovery does, and
  /// restarts both timers (a car that fell out of the world, FallRecovery). False, and
  /// nothing done, when the car has no tracker with a target.
  bool putBackNow();
  /// Put-backs so far, whatever called for them (tools read it).
  int32_t putBacks() const { return putBacks_; }

  /// One assist step with frame time `dt` (what onUpdate runs).
  void step(float dt);

 private:
  void putBack(const char* why);
  void feel(const PhysicsWorld& world, const RigidBody* self, const Vec3& origin,
            const Vec3& direction, float length, bool& avoid, bool& other);
  PhysicsWorld& physicsWorld();
  void turn(float degrees);

  /// The half-angle sine and cosine of a diagonal's turn, worked out again when the angle changes.
  static const Quat::HalfTurn& turnFor(Quat::HalfTurn& kept, float degrees);

  int32_t putBacks_ = 0;
  Ref<RigidBody> body_;            // the car's own body, which the feelers look past
  Scene* worldScene_ = nullptr;    // the scene world_ was looked up in
  PhysicsWorld* world_ = nullptr;  // that scene's physics, which the feelers cast through
  Quat::HalfTurn leftTurn_, rightTurn_;
};

}  // namespace racer
