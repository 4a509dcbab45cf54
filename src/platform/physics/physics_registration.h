#pragma once
// Registers the physics component types by their scene-file names.
namespace racer {

class TypeRegistry;

/// Rigidbody, BoxCollider, SphereCollider, CapsuleCollider, MeshCollider, CharacterController.
void registerPhysicsTypes(TypeRegistry& registry);

}  // namespace racer
