#pragma once
// RigidBody: makes its object move under forces, gravity and contacts. Its
// shape is the compound of every non-trigger Collider on its object and on
// descendants that have no RigidBody of their own (a car's colliders are
// children of the car root). The physics world writes the body's pose back to
// the object's transform after every step; moving the object from code
// teleports the body there and keeps its velocity. A kinematic body is moved
// only by its transform and pushes dynamic bodies out of the way.
//
// The body frame sits at `centerOfMass` (object space, unscaled metres) with
// its axes along the principal axes of the inertia, which is computed from
// the colliders' volumes at uniform density for the given mass.
//
// Fields may be changed at run time; the next physics step applies them.
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/force_mode.h"
#include "platform/scene/component.h"

class btRigidBody;

namespace racer {

class PhysicsWorld;
struct BodySlot;

class RigidBody : public Component {
 public:
  float mass = 1.0f;          ///< kg, > 0
  float drag = 0.0f;          ///< linear damping (1/s, >= 0): speed decays as exp(-drag * t)
  float angularDrag = 0.05f;  ///< angular damping (1/s, >= 0)
  bool useGravity = true;
  bool isKinematic = false;      ///< moved only by its transform; ignores forces
  bool freezeRotation = false;   ///< contacts and forces never turn it
  Vec3 centerOfMass;             ///< object space (m, unscaled); default the object's origin
  bool canSleep = true;          ///< false keeps the body awake (cars that get forces every step)
  bool continuousCollision = false;  ///< swept contacts for fast bodies against thin walls

  // ---- State ---------------------------------------------------------------------------
  /// Velocity of the centre of mass (m/s, world). Zero while the body is not in the world.
  Vec3 velocity() const;
  void setVelocity(const Vec3& v);
  /// rad/s, world axes.
  Vec3 angularVelocity() const;
  void setAngularVelocity(const Vec3& w);
  /// Velocity of the body's material at `worldPoint` (m/s).
  Vec3 getPointVelocity(const Vec3& worldPoint) const;
  Vec3 worldCenterOfMass() const;
  /// Principal moments of inertia (kg·m², body axes) and the rotation of those axes
  /// relative to the object.
  Vec3 inertiaTensor() const;
  Quat inertiaTensorRotation() const;

  bool isSleeping() const;
  void wakeUp();
  /// True while the body takes part in the physics world (active object).
  bool inWorld() const { return slot_ != nullptr; }

  // ---- Forces --------------------------------------------------------------------------
  // Force and Acceleration add up until the next physics step acts on them and then clear;
  // Impulse and VelocityChange change the velocity at once. Kinematic bodies ignore all.
  void addForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  /// `force` in the object's own axes.
  void addRelativeForce(const Vec3& force, ForceMode mode = ForceMode::Force);
  void addForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
  /// Torque (N·m, world axes); Acceleration and VelocityChange are in rad/s² and rad/s.
  void addTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  void addRelativeTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
  /// Pushes this body away from an explosion at `center`: along the line from `center`
  /// (lowered by `upwardsModifier` m along world up, which lifts the push) to the centre of
  /// mass, with a strength that falls linearly from `force` at the centre to 0 at `radius`
  /// (m, > 0; nothing at or beyond it). The caller chooses the bodies to push, typically the
  /// distinct attachedRigidbody() of PhysicsWorld::overlapSphere's colliders, or lets
  /// PhysicsWorld::applyExplosion do that.
  void addExplosionForce(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                         ForceMode mode = ForceMode::Force);

  /// The Bullet body (engine code inside the physics layer; null while not in the world).
  btRigidBody* nativeBody() const;

  template <class V>
  void reflect(V& v) {
    v("mass", mass)("drag", drag)("angularDrag", angularDrag)("useGravity", useGravity)(
        "isKinematic", isKinematic)("freezeRotation", freezeRotation)("centerOfMass", centerOfMass)(
        "canSleep", canSleep)("continuousCollision", continuousCollision);
  }
  RACER_REFLECT()

  void onCreate() override;
  void onActivated() override;
  void onDeactivated() override;
  void onDestroy() override;

 private:
  friend class PhysicsWorld;
  void applyLinear(const Vec3& force, const Vec3* worldPoint, ForceMode mode);
  BodySlot* slot_ = nullptr;
};

}  // namespace racer
