#pragma once
// CharacterController: a walking capsule moved by code, not by forces. It
// slides along walls and slopes, climbs steps up to stepOffset, never passes
// through colliders, and (with simpleMove) falls under the world's gravity.
// The capsule stays upright whatever the object's rotation; its object's scale
// does not apply. Dynamic bodies bump into it; it gets no trigger or collision
// callbacks and is not hit by the world's ray and overlap queries.
#include <cstdint>

#include "platform/math/vec3.h"
#include "platform/scene/component.h"

namespace racer {

struct CharacterSlot;

class CharacterController : public Component {
 public:
  enum CollisionFlags : uint32_t { None = 0, Sides = 1, Above = 2, Below = 4 };

  float radius = 0.5f;       ///< capsule radius (m, > 0)
  float height = 2.0f;       ///< capsule height including the caps (m, >= 2 * radius)
  Vec3 center;               ///< capsule centre relative to the object's position (m, world axes)
  float slopeLimit = 45.0f;  ///< steepest walkable slope (degrees, 0..90)
  float stepOffset = 0.3f;   ///< tallest step climbed while walking (m, >= 0, < height)
  float skinWidth = 0.02f;   ///< gap kept to surfaces (m, > 0)

  /// Walks with the horizontal part of `velocity` (m/s) for Time::deltaTime() and falls under
  /// gravity (fall speed builds up while airborne and resets on the ground). Returns isGrounded().
  bool simpleMove(const Vec3& velocity);
  /// Moves by `motion` (m, world), sliding along what it hits. No gravity of its own.
  uint32_t move(const Vec3& motion);
  /// Touched walkable ground during the last move.
  bool isGrounded() const { return grounded_; }
  /// Flags of the last move (CollisionFlags bits).
  uint32_t collisionFlags() const { return flags_; }
  /// Current fall speed of simpleMove (m/s, negative downwards).
  float verticalSpeed() const { return verticalSpeed_; }

  template <class V>
  void reflect(V& v) {
    v("radius", radius)("height", height)("center", center)("slopeLimit", slopeLimit)(
        "stepOffset", stepOffset)("skinWidth", skinWidth);
  }
  RACER_REFLECT()

  void onCreate() override;
  void onActivated() override;
  void onDeactivated() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  CharacterSlot* slot_ = nullptr;
  bool grounded_ = false;
  uint32_t flags_ = None;
  float verticalSpeed_ = 0.0f;
};

}  // namespace racer
