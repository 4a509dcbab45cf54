/*
 * Ties each physics component class to the name scene files use for it. The spelling matters:
 * RigidBody is registered as "Rigidbody", and scenes written with that name stop resolving if it
 * changes.
 */
#include "platform/physics/physics_registration.h"

#include "platform/physics/box_collider.h"
#include "platform/physics/capsule_collider.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/sphere_collider.h"
#include "platform/scene/type_registry.h"

namespace racer {

void registerPhysicsTypes(TypeRegistry& r) {
  r.add<RigidBody>("Rigidbody");
  r.add<BoxCollider>("BoxCollider");
  r.add<SphereCollider>("SphereCollider");
  r.add<CapsuleCollider>("CapsuleCollider");
  r.add<MeshCollider>("MeshCollider");
  r.add<CharacterController>("CharacterController");
}

}  // namespace racer
