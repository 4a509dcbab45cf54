#pragma once
// PhysicsWorld: the Bullet world of one scene. The first physics component
// that comes alive creates it (scene.system<PhysicsWorld>()).
//
// Each fixed step (fixedStep, after every behaviour's onFixedUpdate):
//   1. objects moved by code since the last step teleport their bodies (velocity kept),
//      kinematic bodies and static colliders follow their transforms, edited fields apply;
//   2. step listeners run (each car's VehicleWheels adds its wheels' forces), in
//      registration order; then wheels that found another body move to its VehicleWheels
//      and those left without wheels are dropped;
//   3. Bullet steps once by dt;
//   4. dynamic bodies write their poses back to their objects;
//   5. trigger and collision events of the step go to the behaviours of both objects
//      (and of the objects carrying the bodies when a collider sits on a child):
//      onTriggerEnter/Exit once per collider pair, onCollisionEnter once per pair and
//      onCollisionStay for every later step of touching.
// Colliders and bodies created, destroyed, activated or deactivated by callbacks join or
// leave the world before the next query or step, never while Bullet is iterating.
// A pair loses its partner without an exit when one side is destroyed; a side that is
// deactivated gives its partner onTriggerExit at the next step.
//
// Character capsules are not Colliders: queries do not return them and they get no events.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/math/vec3.h"
#include "platform/physics/force_mode.h"
#include "platform/physics/physics_step_listener.h"
#include "platform/physics/raycast_hit.h"
#include "platform/scene/scene_system.h"

namespace racer {

class Scene;
class Collider;
class RigidBody;
class CharacterController;
class VehicleWheels;
struct Bounds;
struct ColliderSlot;
struct BodySlot;
struct CharacterSlot;
struct PhysicsNative;
struct StepEvents;

class PhysicsWorld : public SceneSystem {
 public:
  struct Settings {
    Vec3 gravity{0.0f, -9.81f, 0.0f};  ///< m/s²
    float friction = 0.6f;             ///< friction of every contact (>= 0; 0 = ice)
    float bounciness = 0.0f;           ///< restitution of every contact (0..1)
    float sleepLinearSpeed = 0.05f;    ///< below this (m/s, >= 0) for 2 s a body may sleep
    float sleepAngularSpeed = 0.05f;   ///< below this (rad/s, >= 0) for 2 s a body may sleep
    int solverIterations = 10;         ///< contact solver passes per step (>= 1)
    /// Ray casts look up static meshes in the world's own triangle index and test only
    /// the other objects with Bullet; false sends every ray through Bullet's broadphase
    /// (same hits to rounding; kept for comparisons).
    bool rayIndex = true;
  };

  explicit PhysicsWorld(Scene& scene);
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The world of `scene`, or null when nothing physical exists there yet.
  static PhysicsWorld* of(Scene& scene);
  /// The world of `scene`, created when missing.
  static PhysicsWorld& get(Scene& scene);

  Scene& scene() const { return scene_; }
  const Settings& settings() const { return settings_; }
  void setSettings(const Settings& settings);
  Vec3 gravity() const { return settings_.gravity; }
  void setGravity(const Vec3& gravity);

  // ---- Stepping ----------------------------------------------------------------------------
  void fixedStep(Scene& scene, float dt) override;
  void addStepListener(PhysicsStepListener* listener);
  void removeStepListener(PhysicsStepListener* listener);
  /// Steps done so far.
  uint64_t stepCount() const { return stepCount_; }
  /// The wheel step of `body` (null: the wheels that have no body yet), made and listening
  /// from the first call. WheelCollider joins and leaves it.
  VehicleWheels& vehicleWheels(RigidBody* body);
  /// The wheel steps, in the order they listen (tests, tools).
  size_t vehicleCount() const { return vehicles_.size(); }
  const VehicleWheels& vehicle(size_t i) const { return *vehicles_[i]; }

  // ---- Queries -----------------------------------------------------------------------------
  /// The first collider along the ray within maxDistance (m). `direction` need not be unit.
  /// Every collider of `ignoreBody` (its compound and its triggers) is skipped; so are
  /// triggers unless hitTriggers. Does not allocate.
  bool raycast(const Vec3& origin, const Vec3& direction, float maxDistance, RaycastHit& hit,
               const RigidBody* ignoreBody = nullptr, bool hitTriggers = true) const;
  /// The first collider touched by a sphere of `radius` moved from `origin` along
  /// `direction` up to maxDistance; hit.distance is how far the sphere's centre travelled.
  bool sphereCast(const Vec3& origin, float radius, const Vec3& direction, float maxDistance,
                  RaycastHit& hit, const RigidBody* ignoreBody = nullptr, bool hitTriggers = false) const;
  /// Colliders overlapping the sphere, each once, in a stable order.
  std::vector<Collider*> overlapSphere(const Vec3& center, float radius, bool includeTriggers = false) const;
  /// Explosion push for everything in reach: RigidBody::addExplosionForce on each distinct
  /// non-kinematic body attached to a non-trigger collider overlapping the sphere (a car with
  /// several colliders is pushed once). Returns the number of bodies pushed.
  int applyExplosion(float force, const Vec3& center, float radius, float upwardsModifier = 0.0f,
                     ForceMode mode = ForceMode::Force);

  // ---- Introspection (tests, tools) -----------------------------------------------------------
  size_t bodyCount() const { return bodies_.size(); }
  size_t colliderCount() const { return colliders_.size(); }
  /// World bounds of a collider's shape (empty box at its position when not in the world).
  Bounds colliderBounds(const Collider& collider) const;

 private:
  friend class Collider;
  friend class RigidBody;
  friend class CharacterController;
  // Components joining and leaving (called from their activation callbacks).
  void addCollider(Collider& collider);
  void removeCollider(Collider& collider, bool keepPartnersInformed);
  void addBody(RigidBody& body);
  void removeBody(RigidBody& body);
  void addCharacter(CharacterController& character);
  void removeCharacter(CharacterController& character);

  // Structure: applies pending joins, re-assignments and rebuilds. Safe whenever Bullet is
  // not iterating (never called from inside the step or the contact scan).
  void flush() const;
  void flushNow();
  void markDirty() { dirty_ = true; }
  void assignCollider(ColliderSlot& slot);
  void detachFromRole(ColliderSlot& slot);
  void buildShape(ColliderSlot& slot);
  void rebuildBody(BodySlot& body);
  void applyBodyParameters(BodySlot& body, bool force);
  void removeBodyNative(BodySlot& body);
  void dropDestroyed();
  void refreshRayCache() const;
  void settleVehicles();

  // Step phases.
  void syncBeforeStep(float dt);
  void syncColliderPoses();
  void clampFastBodies();
  void writeBack();
  void collectEvents(float dt, StepEvents& events);
  void dispatch(const StepEvents& events);

  // Character mover helpers (character_controller.cpp).
  void syncCharacter(CharacterSlot& slot);

  Scene& scene_;
  Settings settings_;
  std::unique_ptr<PhysicsNative> native_;
  std::vector<std::unique_ptr<ColliderSlot>> colliders_;   // join order
  std::vector<std::unique_ptr<BodySlot>> bodies_;          // join order
  std::vector<std::unique_ptr<CharacterSlot>> characters_;
  std::vector<PhysicsStepListener*> listeners_;
  std::vector<std::unique_ptr<VehicleWheels>> vehicles_;  // listening, in listener order
  bool dirty_ = false;
  bool stepping_ = false;        // inside Bullet or the contact scan: no structural changes
  bool inListeners_ = false;     // listeners_ is being walked (removal leaves a null)
  uint32_t nextSerial_ = 1;
  uint64_t stepCount_ = 0;
};

}  // namespace racer
