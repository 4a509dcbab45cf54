#pragma once
// Internals of the physics layer shared by its .cpp files: the Bullet world,
// the per-component records the world keeps, collision groups and the
// conversions between our math types and Bullet's. Never include this from
// outside src/platform/physics (Bullet's headers are private to the engine).
#include <memory>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/handle.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/physics/collider_shape_desc.h"
#include "platform/physics/collision.h"
#include "platform/physics/contact_tracker.h"
#include "platform/physics/static_ray_index.h"

namespace racer {

class Collider;
class RigidBody;
class CharacterController;
struct BodySlot;

// ---- Conversions ---------------------------------------------------------------------------
inline btVector3 toBt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
inline btQuaternion toBt(const Quat& q) {
  return btQuaternion(q.x, q.y, q.z, q.w);
}
inline btTransform toBt(const Vec3& p, const Quat& q) {
  return btTransform(toBt(q), toBt(p));
}
inline Vec3 fromBt(const btVector3& v) {
  return {float(v.x()), float(v.y()), float(v.z())};
}
inline Quat fromBt(const btQuaternion& q) {
  return Quat{float(q.x()), float(q.y()), float(q.z()), float(q.w())}.normalized();
}

// ---- Collision groups ------------------------------------------------------------------------
// Broadphase pairs exist only where both sides' masks accept the other's group. Triggers
// form no pairs at all (the world tests them itself after each step); queries use kQuery.
namespace groups {
inline constexpr int kBody = 1 << 0;       // dynamic rigid bodies
inline constexpr int kStatic = 1 << 1;     // colliders without a body
inline constexpr int kKinematic = 1 << 2;  // kinematic rigid bodies
inline constexpr int kTrigger = 1 << 4;    // trigger colliders
inline constexpr int kCharacter = 1 << 5;  // character capsules
inline constexpr int kQuery = 1 << 6;      // ray, sweep and overlap queries

inline constexpr int kBodyMask = kBody | kStatic | kKinematic | kCharacter | kQuery;
inline constexpr int kStaticMask = kBody | kQuery;
inline constexpr int kKinematicMask = kBody | kQuery;
inline constexpr int kTriggerMask = kQuery;
inline constexpr int kCharacterMask = kBody | kQuery;
/// What ordinary queries see (solid colliders).
inline constexpr int kSolid = kBody | kStatic | kKinematic;
}  // namespace groups

/// What a btCollisionObject's user index says its user pointer is.
enum class NativeKind : int { None = 0, Collider = 1, Body = 2, Character = 3 };

// ---- Records ------------------------------------------------------------------------------------
enum class ColliderRole {
  None,     // waiting (no shape, or its body has not joined yet)
  Static,   // own static object
  Trigger,  // own sensor object (attached to `body` when it has one)
  Part,     // child of `body`'s compound
};

/// A Bullet shape and the data it points into.
struct BuiltShape {
  std::unique_ptr<btCollisionShape> shape;
  std::unique_ptr<btTriangleIndexVertexArray> meshInterface;
  std::vector<btScalar> vertexData;
  std::vector<int> indexData;
  float volume = 0.0f;  ///< m³, for sharing a body's mass among its colliders
};

struct ColliderSlot {
  Collider* collider = nullptr;
  Handle handle;
  uint32_t serial = 0;
  ColliderRole role = ColliderRole::None;
  BodySlot* body = nullptr;  ///< Part: owner; Trigger: the body it rides on (may be null)
  int childIndex = -1;       ///< Part: index in the body's compound

  std::unique_ptr<BuiltShape> shape;
  bool shapeFailed = false;  ///< the desc could not be built (logged once per desc)
  ColliderShapeDesc desc;    ///< what `shape` was built from
  Vec3 scale;                ///< object scale `shape` was built with

  std::unique_ptr<btCollisionObject> object;  ///< Static and Trigger roles
  uint32_t version = 0;                       ///< object transform version seen last
  Vec3 center;                                ///< collider.center applied
  bool trigger = false;                       ///< collider.isTrigger applied
  Vec3 relPos;                                ///< Part: shape pose in the body object's frame (m)
  Quat relRot;
  /// Part on a direct child of its body's object: what relPos, relRot and scale were worked
  /// out from (the child's local pose and scale, the body object's world scale). While they
  /// are the same, moving the body changes nothing of the part's place in it.
  struct ChildPose {
    const void* parent = nullptr;  ///< the body's object when recorded; null: not recorded
    Vec3 position, scale, bodyScale;
    Quat rotation;
  } childPose;
};

struct BodySlot {
  RigidBody* component = nullptr;
  Handle handle;
  uint32_t serial = 0;
  std::unique_ptr<btRigidBody> body;
  std::unique_ptr<btCompoundShape> compound;
  std::vector<ColliderSlot*> parts;  ///< compound child i is parts[i] (null once it left)
  btTransform comFrame = btTransform::getIdentity();  ///< body frame in object space
  bool inWorld = false;
  bool needsRebuild = true;
  uint32_t version = 0;  ///< object transform version seen last
  int depth = 0;         ///< hierarchy depth (write-back goes parents first)

  struct Applied {
    float mass = -1, drag = -1, angularDrag = -1;
    bool useGravity = true, isKinematic = false, freezeRotation = false, canSleep = true,
         ccd = false;
    Vec3 centerOfMass;
  } applied;
  Vec3 inertia;            ///< principal moments (kg·m²)
  Quat inertiaRotation;    ///< principal axes in object space
  float minExtent = 0.5f;  ///< smallest half-extent of the compound's box (m)
  btVector3 boxCentre{0, 0, 0};  ///< middle of the compound's box in the body frame (m)
  btVector3 boxHalf{0.5f, 0.5f, 0.5f};  ///< half-extents of that box (m)

  // State at the start of the current step (relative velocities, trigger sweeps).
  btVector3 v0{0, 0, 0}, w0{0, 0, 0}, com0{0, 0, 0};
  btTransform pose0 = btTransform::getIdentity();
  bool kinematicVelocityKnown = false;
};

struct CharacterSlot {
  CharacterController* component = nullptr;
  Handle handle;
  std::unique_ptr<btCapsuleShape> shape;
  std::unique_ptr<btCollisionObject> object;
  float radius = 0, height = 0;
  uint32_t version = 0;
};

/// Broadphase boxes and groups of four ray cache `others`, side by side for testing all four
/// at once. Unused lanes hold empty boxes and no group.
struct RayBoxBlock {
  alignas(16) float lo[3][4];
  alignas(16) float hi[3][4];
  alignas(16) int32_t group[4];
};

/// What ray casts use instead of Bullet's broadphase: the static meshes in one index,
/// every other object in a short list tested box first.
struct RayCache {
  StaticRayIndex index;
  std::vector<ColliderSlot*> owners;       ///< index owner tag -> static mesh collider
  std::vector<btCollisionObject*> others;  ///< everything else a ray may hit
  std::vector<RayBoxBlock> boxes;          ///< copies of `others`' broadphase boxes
  std::vector<const RigidBody*> bodies;    ///< the body each of `others` belongs to, or null
  bool indexStale = true;                  ///< a static mesh joined, left or moved
  bool othersStale = true;                 ///< an object joined or left the world
  /// Broadphase boxes may have changed since `boxes` was copied: set wherever the world
  /// updates them (the step, syncing moved objects, bodies joining).
  bool boxesStale = true;
};

/// True for the colliders the ray index holds: static (non-trigger) triangle meshes.
inline bool inRayIndex(const ColliderSlot& slot) {
  return slot.role == ColliderRole::Static && slot.object && slot.shape &&
         slot.shape->meshInterface;
}

/// Broadphase boxes of four objects side by side, for the event scan's box tests. Unused
/// lanes hold NaN, which overlaps nothing.
struct EventBoxBlock {
  alignas(16) float lo[3][4];
  alignas(16) float hi[3][4];
};

// ---- The world ---------------------------------------------------------------------------------
struct PhysicsNative {
  btDefaultCollisionConfiguration config;
  btCollisionDispatcher dispatcher{&config};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
  ContactTracker tracker;
  StepEvents events;   ///< reused every step
  StepEvents pending;  ///< exits owed to partners of deactivated colliders
  std::vector<std::unique_ptr<BuiltShape>> graveyard;  ///< shapes a compound may still use
  std::vector<BodySlot*> writeOrder;                   ///< bodies by hierarchy depth
  RayCache rays;
  // Event scan scratch, reused every step.
  std::vector<const btBroadphaseProxy*> triggerMovers;   ///< bodies and triggers riding on them
  std::vector<const btBroadphaseProxy*> triggerProxies;  ///< every trigger in the world
  std::vector<EventBoxBlock> moverBoxes;                 ///< triggerMovers' boxes, four a block
  std::vector<EventBoxBlock> triggerBoxes;               ///< triggerProxies' boxes, four a block
};

/// The collider a Bullet object (and compound child index) stands for, or null.
inline ColliderSlot* colliderSlotOf(const btCollisionObject* object, int childIndex) {
  switch (NativeKind(object->getUserIndex())) {
    case NativeKind::Collider:
      return static_cast<ColliderSlot*>(object->getUserPointer());
    case NativeKind::Body: {
      auto* body = static_cast<BodySlot*>(object->getUserPointer());
      if (childIndex < 0 && body->parts.size() == 1) childIndex = 0;
      if (childIndex < 0 || size_t(childIndex) >= body->parts.size()) return nullptr;
      return body->parts[size_t(childIndex)];
    }
    default:
      return nullptr;
  }
}

/// The body a Bullet object belongs to (its own body, or the body a trigger rides on).
inline const BodySlot* ownerBodyOf(const btCollisionObject* object) {
  switch (NativeKind(object->getUserIndex())) {
    case NativeKind::Collider:
      return static_cast<ColliderSlot*>(object->getUserPointer())->body;
    case NativeKind::Body:
      return static_cast<BodySlot*>(object->getUserPointer());
    default:
      return nullptr;
  }
}

}  // namespace racer
