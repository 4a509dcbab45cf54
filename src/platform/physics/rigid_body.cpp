/*
 * Connects the scene component to its Bullet body through slot_, which is null while the body is
 * out of the world. Activation registers the component with the scene's PhysicsWorld, and
 * deactivation or destruction removes it. Without a slot, velocity and inertia reads return
 * neutral values, and setters and forces are silently dropped. Linear pushes, explosions included,
 * go through applyLinear, while torques have their own path in addTorque.
 */
#include "platform/physics/rigid_body.h"

#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(RigidBody)

void RigidBody::onCreate() { PhysicsWorld::get(scene()); }

void RigidBody::onActivated() { PhysicsWorld::get(scene()).addBody(*this); }

void RigidBody::onDeactivated() {
  // Uses of() and a null check, so teardown also works when the scene has no physics world.
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeBody(*this);
}

void RigidBody::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeBody(*this);
}

btRigidBody* RigidBody::nativeBody() const { return slot_ ? slot_->body.get() : nullptr; }

// ---- State ------------------------------------------------------------------------------------

Vec3 RigidBody::velocity() const { return slot_ ? fromBt(slot_->body->getLinearVelocity()) : Vec3{}; }

// A call made before activation is lost, not stored. Only a non-zero velocity wakes the body, so
// zeroing a sleeping one leaves it asleep.
void RigidBody::setVelocity(const Vec3& v) {
  if (!slot_) return;
  slot_->body->setLinearVelocity(toBt(v));
  if (v.sqrLength() > 0) slot_->body->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
  return slot_ ? fromBt(slot_->body->getAngularVelocity()) : Vec3{};
}

void RigidBody::setAngularVelocity(const Vec3& w) {
  if (!slot_ || freezeRotation) return;
  slot_->body->setAngularVelocity(toBt(w));
  if (w.sqrLength() > 0) slot_->body->activate(true);
}

Vec3 RigidBody::worldCenterOfMass() const {
  // While a rebuild is pending, the centre comes from the transform and the centerOfMass field
  // instead. Object scale is not applied: an unrotated object at y = 1 with an offset of -0.3
  // gives y = 0.7.
  if (slot_ && !slot_->needsRebuild) return fromBt(slot_->body->getCenterOfMassPosition());
  const Transform& t = transform();
  return t.position() + t.rotation() * centerOfMass;
}

Vec3 RigidBody::getPointVelocity(const Vec3& worldPoint) const {
  if (!slot_) return {};
  const btRigidBody& b = *slot_->body;
  // Linear velocity plus spin cross arm: at 2 rad/s, a point 1 m off the axis gains 2 m/s.
  return fromBt(b.getLinearVelocity() + b.getAngularVelocity().cross(toBt(worldPoint - worldCenterOfMass())));
}

Vec3 RigidBody::inertiaTensor() const {
  if (!slot_) return {};
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->flush();
  // slot_ is tested again because the flush runs world code after the first check.
  return slot_ ? slot_->inertia : Vec3{};
}

Quat RigidBody::inertiaTensorRotation() const {
  if (!slot_) return Quat::identity();
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->flush();
  return slot_ ? slot_->inertiaRotation : Quat::identity();
}

bool RigidBody::isSleeping() const {
  // A body that Bullet has merely marked as wanting to deactivate still counts as awake.
  return slot_ && slot_->inWorld && slot_->body->getActivationState() == ISLAND_SLEEPING;
}

void RigidBody::wakeUp() {
  if (slot_) slot_->body->activate(true);
}

// ---- Forces -----------------------------------------------------------------------------------

void RigidBody::applyLinear(const Vec3& force, const Vec3* worldPoint, ForceMode mode) {
  if (!slot_ || isKinematic) return;
  btRigidBody& b = *slot_->body;
  const btVector3 f = toBt(force);
  // Bullet expects the arm relative to the centre of mass. With no point given, the arm is zero
  // and the push causes no spin.
  const btVector3 rel = worldPoint ? toBt(*worldPoint - worldCenterOfMass()) : btVector3(0, 0, 0);
  // Zero inverse mass is how Bullet marks an immovable body; m then becomes 0 and the
  // mass-independent modes add nothing.
  const btScalar m = b.getInvMass() > 0 ? 1 / b.getInvMass() : 0;
  switch (mode) {
    case ForceMode::Force:
      b.applyForce(f, rel);
      break;
    case ForceMode::Acceleration:
      // Bullet divides by mass again, so 5 m/s² on 1000 kg goes in as 5000 N.
      b.applyForce(f * m, rel);
      break;
    case ForceMode::Impulse:
      b.applyImpulse(f, rel);
      break;
    case ForceMode::VelocityChange:
      b.applyImpulse(f * m, rel);
      break;
  }
  // Wakes the body even for a zero force, unlike setVelocity.
  b.activate(true);
}

void RigidBody::addForce(const Vec3& force, ForceMode mode) { applyLinear(force, nullptr, mode); }

void RigidBody::addRelativeForce(const Vec3& force, ForceMode mode) {
  applyLinear(transform().rotation() * force, nullptr, mode);
}

void RigidBody::addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
  applyLinear(force, &worldPoint, mode);
}

void RigidBody::addTorque(const Vec3& torque, ForceMode mode) {
  if (!slot_ || isKinematic) return;
  btRigidBody& b = *slot_->body;
  const btVector3 t = toBt(torque);
  // Acceleration and VelocityChange are angular, whatever the inertia: turn them into torque
  // through the world inertia tensor.
  auto throughInertia = [&](const btVector3& angular) {
    const btMatrix3x3& r = b.getWorldTransform().getBasis();
    const btVector3 inv = b.getInvInertiaDiagLocal();
    btVector3 local = r.transpose() * angular;
    // Bullet stores inverse inertia along the body's own axes, hence the turn into local space and
    // back. An inverse of 0.001 and a wanted 2 rad/s² give a torque of 2000; an axis with zero
    // inverse gets none.
    for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
    return r * local;
  };
  switch (mode) {
    case ForceMode::Force:
      b.applyTorque(t);
      break;
    case ForceMode::Acceleration:
      b.applyTorque(throughInertia(t));
      break;
    case ForceMode::Impulse:
      b.applyTorqueImpulse(t);
      break;
    case ForceMode::VelocityChange:
      b.applyTorqueImpulse(throughInertia(t));
      break;
  }
  b.activate(true);
}

void RigidBody::addRelativeTorque(const Vec3& torque, ForceMode mode) {
  addTorque(transform().rotation() * torque, mode);
}

void RigidBody::addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier,
                                  ForceMode mode) {
  // Written as a negated comparison so that a NaN radius is rejected too.
  if (!slot_ || isKinematic || !(radius > 0)) return;
  const Vec3 com = worldCenterOfMass();
  const float distance = Vec3::distance(com, center);
  if (distance >= radius) return;
  // With force 1000 and radius 10, a body 4 m away gets 600. Distance is measured to the true
  // centre; upwardsModifier alters only the direction.
  const float strength = force * (1.0f - distance / radius);
  Vec3 dir = com - (center - Vec3::up() * upwardsModifier);
  // If the centre of mass sits on the lowered centre there is no direction to normalize, so the
  // push goes straight up.
  dir = dir.sqrLength() > 1e-12f ? dir.normalized() : Vec3::up();
  applyLinear(dir * strength, nullptr, mode);
}

}  // namespace racer
