/*
 * Ties a collider's life cycle to its scene's PhysicsWorld: creation and activation go through
 * get, while removal and bounds use of and tolerate a null world.
 */
#include "platform/physics/collider.h"

#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

RigidBody* Collider::attachedRigidbody() const { return gameObject().getComponentInParent<RigidBody>(); }

Bounds Collider::bounds() const {
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) return world->colliderBounds(*this);
  const Vec3 p = gameObject().transform().position();
  return {p, p};
}

void Collider::onCreate() { PhysicsWorld::get(scene()); }

void Collider::onActivated() { PhysicsWorld::get(scene()).addCollider(*this); }

void Collider::onDeactivated() {
  // Passes true for a plain switch-off and false once destruction was requested, matching
  // onDestroy.
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeCollider(*this, !destroyRequested());
}

void Collider::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeCollider(*this, false);
}

}  // namespace racer
