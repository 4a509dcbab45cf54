#pragma once
// Collider: the base of the shapes that take part in physics. A collider
// belongs to the RigidBody on its object or on the nearest ancestor that has
// one (attachedRigidbody); without such a body it is static. Trigger
// colliders do not push anything; they report onTriggerEnter / onTriggerExit
// for the colliders of dynamic and kinematic bodies that overlap them.
//
// The collider's shape sits at `center` in its object's local space and is
// scaled by the object's world scale. Colliders on inactive objects leave the
// world and come back when the object is activated again. Field edits at run
// time (size, radius, center, isTrigger, ...) are picked up by the next step.
#include "platform/math/vec3.h"
#include "platform/physics/bounds.h"
#include "platform/physics/collider_shape_desc.h"
#include "platform/scene/component.h"

namespace racer {

class RigidBody;
class PhysicsWorld;
struct ColliderSlot;

class Collider : public Component {
 public:
  bool isTrigger = false;  ///< reports overlaps instead of colliding
  Vec3 center;             ///< shape offset in the object's local space (m, scaled with the object)

  /// The RigidBody on this object or the nearest ancestor that has one, or null (static).
  RigidBody* attachedRigidbody() const;
  /// World-space box around the shape; an empty box at the object's position while the
  /// collider is not in the physics world (inactive, or bad mesh data).
  Bounds bounds() const;
  /// True while the collider takes part in the physics world.
  bool inWorld() const { return slot_ != nullptr; }

  /// The shape before scaling (the physics world builds it from this).
  virtual ColliderShapeDesc shapeDesc() const = 0;

  void onCreate() override;
  void onActivated() override;
  void onDeactivated() override;
  void onDestroy() override;

 protected:
  template <class V>
  void reflectBase(V& v) {
    v("isTrigger", isTrigger)("center", center);
  }

 private:
  friend class PhysicsWorld;
  ColliderSlot* slot_ = nullptr;
};

}  // namespace racer
