/*
 * Keeps a Bullet world in step with a scene: colliders, rigid bodies and characters each get a
 * slot that pairs the component with its native object. Joining or changing a component mostly
 * just marks the structure dirty, and flushNow later gives colliders their roles and then rebuilds
 * the bodies affected. Each fixedStep copies transforms and parameters into Bullet, runs the
 * listeners, steps once, holds back bodies that moved too far, writes poses back to the transforms
 * and then dispatches events. Transform version numbers tell moves made by code from moves made by
 * the step. Shapes are owned by collider slots and only pointed at by body compounds, so replaced
 * shapes wait in a graveyard until the bodies are rebuilt.
 */
#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>

#include "platform/core/log.h"
#include "platform/physics/bullet_memory.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/mass_properties.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/vehicle_wheels.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {

// Contacts combine their two sides' values by averaging (Bullet multiplies by default).
btScalar averageFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}
btScalar averageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}

// The sign is dropped because shape sizes must be positive: an object mirrored with scale (-1, 1,
// 1) gets the same shape as an unmirrored one.
Vec3 absScale(const Transform& t) {
  Vec3 s = t.lossyScale();
  return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)};
}

/// Pose of a collider's shape in its body object's frame (unscaled m), from the local poses
/// along the hierarchy (exact and repeatable, so it only changes when code changes it).
bool relativePose(const GameObject& colliderObject, const GameObject& bodyObject,
                  const Vec3& center, Vec3& pos, Quat& rot) {
  // Climbs from the collider to the body, applying scale, rotation and position at each object
  // passed. With centre (0, 1, 0) on a child scaled by 2 and placed at (0, 0.5, 0), p becomes (0,
  // 2.5, 0). A collider on the body's own object skips the loop and keeps its centre and the
  // identity rotation.
  Vec3 p = center;
  Quat q = Quat::identity();
  const GameObject* o = &colliderObject;
  while (o != &bodyObject) {
    const Transform& t = o->transform();
    p = t.localRotation() * Vec3::scale(t.localScale(), p) + t.localPosition();
    q = t.localRotation() * q;
    o = t.parentObject();
    // The climb passed the root without meeting the body, so there is no relative pose; pos and
    // rot are left untouched and the caller must not use them.
    if (!o) return false;
  }
  // The body's own scale is applied last, since Bullet poses carry no scale and the compound has
  // to hold real sizes. In the example above a body scaled by 2 gives (0, 5, 0).
  pos = Vec3::scale(bodyObject.transform().lossyScale(), p);
  rot = q.normalized();
  return true;
}

/// What relativePose reads for a collider on a direct child of its body's object (an empty
/// record for any other collider).
ColliderSlot::ChildPose childPoseOf(const GameObject& colliderObject,
                                    const GameObject& bodyObject) {
  ColliderSlot::ChildPose r;
  const Transform& t = colliderObject.transform();
  // A record left empty here fails the parent test in sameChildPose, so deeper colliders go
  // through the full relativePose calculation after each move.
  if (t.parentObject() != &bodyObject) return r;
  r.parent = &bodyObject;
  r.position = t.localPosition();
  r.rotation = t.localRotation();
  r.scale = t.localScale();
  r.bodyScale = bodyObject.transform().lossyScale();
  return r;
}

/// True when relativePose and absScale would read what `recorded` holds, so they would give
/// what they gave then.
bool sameChildPose(const ColliderSlot::ChildPose& recorded, const GameObject& colliderObject,
                   const GameObject& bodyObject) {
  if (recorded.parent != &bodyObject) return false;
  const Transform& t = colliderObject.transform();
  return t.localPosition() == recorded.position && t.localRotation() == recorded.rotation &&
         t.localScale() == recorded.scale && t.parentObject() == &bodyObject &&
         bodyObject.transform().lossyScale() == recorded.bodyScale;
}

btTransform objectPose(const GameObject& object) {
  const Transform& t = object.transform();
  return toBt(t.position(), t.rotation());
}

// transformPoint already scales the centre, and the shape was built at the object's scale, so the
// pose needs just position and rotation.
btTransform colliderWorldPose(const Collider& c) {
  const Transform& t = c.gameObject().transform();
  return toBt(t.transformPoint(c.center), t.rotation());
}

// A root has depth 0 and its child 1. The write order is sorted by this so that parents are
// written before their children.
int depthOf(const GameObject& o) {
  int d = 0;
  for (const GameObject* p = o.transform().parentObject(); p; p = p->transform().parentObject())
    ++d;
  return d;
}

/// First solid surface a fast body's centre runs into during a step (not its own colliders,
/// not triggers, not surfaces it is moving away from).
struct FastBodySweep : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self;
  btVector3 motion;
  btVector3 normal{0, 1, 0};  ///< of the closest surface hit
  FastBodySweep(const btCollisionObject* me, const btVector3& m) : self(me), motion(m) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = groups::kSolid | groups::kCharacter;
  }
  // A body's colliders share its single broadphase proxy through the compound, so comparing the
  // client object rules out all its solid parts at once.
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    return proxy->m_clientObject != self && ConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    // Bullet may report the normal in the frame of the object hit; it has to be in world space
    // before it can be compared with the motion.
    const btVector3 n =
        normalInWorldSpace
            ? r.m_hitNormalLocal
            : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    // Surfaces it is leaving, or already touches (the ordinary contact handles those).
    if (n.dot(motion) >= 0 || r.m_hitFraction < btScalar(1e-4)) return m_closestHitFraction;
    // Lowering the closest fraction makes Bullet pass over farther hits. The early return above
    // hands back the old fraction instead, so an ignored surface does not hide one behind it.
    m_closestHitFraction = r.m_hitFraction;
    normal = n.normalized();
    return r.m_hitFraction;
  }
};

/// Wakes every body with a contact against `object` (it is about to go or has moved: bodies
/// asleep on it must not hang in the air).
void wakeTouching(btCollisionDispatcher& dispatcher, const btCollisionObject* object) {
  // Works from the contact manifolds of the last collision pass, so it must run before the object
  // is taken out of the world, which discards its manifolds. A manifold without contacts just
  // means that the bounding boxes overlap.
  const int n = dispatcher.getNumManifolds();
  for (int i = 0; i < n; ++i) {
    btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
    if (m->getNumContacts() == 0) continue;
    const btCollisionObject* other = m->getBody0() == object   ? m->getBody1()
                                     : m->getBody1() == object ? m->getBody0()
                                                               : nullptr;
    if (other && !other->isStaticOrKinematicObject())
      const_cast<btCollisionObject*>(other)->activate(true);
  }
}

std::string describe(const Component& c) {
  return std::string(c.typeName()) + " on '" + c.gameObject().name() + "'";
}

/// Builds the Bullet shape of a collider at `scale`. `forBody`: meshes become convex hulls.
std::unique_ptr<BuiltShape> makeShape(const Collider& collider, const ColliderShapeDesc& d,
                                      const Vec3& scale, bool forBody, std::string& error) {
  // On failure returns null with the reason in `error`. The size tests are written as !(x > 0) so
  // that NaN is refused along with zero and negative sizes.
  auto out = std::make_unique<BuiltShape>();
  using Kind = ColliderShapeDesc::Kind;
  switch (d.kind) {
    case Kind::Box: {
      const Vec3 half = Vec3::scale(d.size, scale) * 0.5f;
      if (!(half.x > 0 && half.y > 0 && half.z > 0)) {
        error = "box size must be positive on every axis";
        return nullptr;
      }
      auto box = std::make_unique<btBoxShape>(toBt(half));
      // Thin boxes get a margin smaller than 0.04, so it cannot swallow the box: a half size of
      // 0.05 gives 0.01. The box's outer size stays the same, as btBoxShape takes the margin out
      // of its inner dimensions.
      const float smallest = std::min({half.x, half.y, half.z});
      box->setMargin(std::min(btScalar(0.04), btScalar(0.2f * smallest)));
      out->shape = std::move(box);
      break;
    }
    case Kind::Sphere: {
      // A sphere cannot be stretched, so the largest axis scale counts: radius 0.5 at scale (1, 2,
      // 3) becomes 1.5.
      const float r = d.radius * std::max({scale.x, scale.y, scale.z});
      if (!(r > 0)) {
        error = "sphere radius must be positive";
        return nullptr;
      }
      out->shape = std::make_unique<btSphereShape>(r);
      break;
    }
    case Kind::Capsule: {
      if (d.direction < 0 || d.direction > 2) {
        error = "capsule direction must be 0 (X), 1 (Y) or 2 (Z)";
        return nullptr;
      }
      const int axis = d.direction;
      // The radius follows the larger scale of the two axes across the capsule, and the length
      // follows its own axis. For direction 1 the others are (1+1)%3 = 2 and (1+2)%3 = 0.
      const float across = std::max(scale[(axis + 1) % 3], scale[(axis + 2) % 3]);
      const float r = d.radius * across;
      const float total = d.height * scale[axis];
      if (!(r > 0)) {
        error = "capsule radius must be positive";
        return nullptr;
      }
      // Bullet's capsule height leaves out the two round caps, while `height` includes them.
      // Height 2 with radius 0.5 gives a cylinder of 1; a height below twice the radius gives 0,
      // which is a sphere.
      const float cylinder = std::max(0.0f, total - 2.0f * r);
      if (axis == 0)
        out->shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
      else if (axis == 1)
        out->shape = std::make_unique<btCapsuleShape>(r, cylinder);
      else
        out->shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
      break;
    }
    case Kind::Mesh: {
      const auto* mesh = dynamic_cast<const MeshCollider*>(&collider);
      RACER_ASSERT(mesh != nullptr);
      Status s = mesh->validate();
      if (!s) {
        error = s.message();
        return nullptr;
      }
      out->vertexData.reserve(mesh->vertices.size() * 3);
      for (const Vec3& v : mesh->vertices) {
        out->vertexData.push_back(v.x * scale.x);
        out->vertexData.push_back(v.y * scale.y);
        out->vertexData.push_back(v.z * scale.z);
      }
      if (forBody) {
        auto hull = std::make_unique<btConvexHullShape>(
            out->vertexData.data(), int(mesh->vertices.size()), int(3 * sizeof(btScalar)));
        // Drops points inside the hull, which would cost time in each support query without
        // changing the shape. The hull shape holds its own copy of the points, so vertexData can
        // be emptied below.
        hull->optimizeConvexHull();
        hull->setMargin(0.01f);  // hulls grow by their margin; keep the error at a centimetre
        out->shape = std::move(hull);
        out->vertexData.clear();
      } else {
        out->indexData.assign(mesh->indices.begin(), mesh->indices.end());
        // The array and the triangle shape keep raw pointers into vertexData and indexData. Both
        // vectors must stay alive and unresized for as long as the shape exists, which is why
        // BuiltShape owns them all together.
        out->meshInterface = std::make_unique<btTriangleIndexVertexArray>(
            int(out->indexData.size() / 3), out->indexData.data(), int(3 * sizeof(int)),
            int(mesh->vertices.size()), out->vertexData.data(), int(3 * sizeof(btScalar)));
        out->shape = std::make_unique<btBvhTriangleMeshShape>(out->meshInterface.get(), true);
      }
      break;
    }
  }
  // rebuildBody passes this volume on with the shape when it works out the body's mass properties.
  out->volume = shapeVolume(*out->shape);
  return out;
}

}  // namespace

// ---- Life cycle ------------------------------------------------------------------------------

namespace {
// Bullet's small arrays come from free lists from the start of the program.
const bool kBulletMemoryInstalled = (bullet_memory::install(), true);
}  // namespace

PhysicsWorld::PhysicsWorld(Scene& scene)
    : scene_(scene), native_(std::make_unique<PhysicsNative>()) {
  (void)kBulletMemoryInstalled;
  // These two callbacks are globals in Bullet, so they apply to all worlds in the process and not
  // just this one.
  gCalculateCombinedFrictionCallback = &averageFriction;
  gCalculateCombinedRestitutionCallback = &averageRestitution;
  btDiscreteDynamicsWorld& w = native_->world;
  w.setGravity(toBt(settings_.gravity));
  // Bullet then refreshes the bounding boxes of active objects only. Code here that moves an
  // inactive object must call updateSingleAabb itself, or contacts and queries would use its old
  // box.
  w.setForceUpdateAllAabbs(false);
  w.getSolverInfo().m_numIterations = settings_.solverIterations;
}

PhysicsWorld::~PhysicsWorld() {
  btDiscreteDynamicsWorld& w = native_->world;
  // The Bullet world holds raw pointers, so each object leaves it before its slot is freed.
  // Clearing slot_ keeps the components, which may outlive this world, from reaching freed memory.
  for (auto& c : characters_) {
    if (c->object) w.removeCollisionObject(c->object.get());
    c->component->slot_ = nullptr;
  }
  for (auto& b : bodies_) {
    if (b->inWorld) w.removeRigidBody(b->body.get());
    b->component->slot_ = nullptr;
  }
  for (auto& c : colliders_) {
    if (c->object) w.removeCollisionObject(c->object.get());
    c->collider->slot_ = nullptr;
  }
  characters_.clear();
  // Bodies go before colliders so that no compound outlives the shapes it points at.
  bodies_.clear();
  colliders_.clear();
}

PhysicsWorld* PhysicsWorld::of(Scene& scene) {
  return scene.findSystem<PhysicsWorld>();
}

PhysicsWorld& PhysicsWorld::get(Scene& scene) {
  return scene.system<PhysicsWorld>();
}

void PhysicsWorld::setSettings(const Settings& settings) {
  settings_ = settings;
  settings_.solverIterations = std::max(1, settings_.solverIterations);
  native_->world.getSolverInfo().m_numIterations = settings_.solverIterations;
  for (auto& c : colliders_) {
    // Colliders that are parts of a body have no object of their own; the body carries friction
    // and bounciness for them, set by applyBodyParameters below.
    if (!c->object) continue;
    c->object->setFriction(settings_.friction);
    c->object->setRestitution(settings_.bounciness);
  }
  for (auto& b : bodies_) applyBodyParameters(*b, true);
  setGravity(settings_.gravity);
}

void PhysicsWorld::setGravity(const Vec3& gravity) {
  settings_.gravity = gravity;
  native_->world.setGravity(toBt(gravity));
  // Bullet's world setter passes over sleeping bodies, so gravity is set on each body here and the
  // body woken. Otherwise a body asleep on the ground would stay there after gravity was turned
  // around.
  for (auto& b : bodies_) {
    if (!b->component->useGravity || b->component->isKinematic) continue;
    b->body->setGravity(toBt(gravity));
    b->body->activate(true);
  }
}

void PhysicsWorld::addStepListener(PhysicsStepListener* listener) {
  RACER_ASSERT(listener != nullptr);
  if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end())
    listeners_.push_back(listener);
}

VehicleWheels& PhysicsWorld::vehicleWheels(RigidBody* body) {
  // One VehicleWheels exists per body and is made on first request. It is held by pointer, so the
  // address registered as a listener stays valid when the vector grows.
  for (const auto& v : vehicles_)
    if (v->body() == body) return *v;
  vehicles_.push_back(std::make_unique<VehicleWheels>(*this, body));
  addStepListener(vehicles_.back().get());
  return *vehicles_.back();
}

void PhysicsWorld::settleVehicles() {
  // By index: a wheel that moves may make its new body's VehicleWheels.
  for (size_t i = 0; i < vehicles_.size(); ++i) vehicles_[i]->regroup();
  // Empty ones are unregistered before they are freed, or the listener list would keep dangling
  // pointers.
  for (const auto& v : vehicles_)
    if (v->empty()) removeStepListener(v.get());
  std::erase_if(vehicles_, [](const auto& v) { return v->empty(); });
}

void PhysicsWorld::removeStepListener(PhysicsStepListener* listener) {
  auto it = std::find(listeners_.begin(), listeners_.end(), listener);
  if (it == listeners_.end()) return;
  // While fixedStep walks the list, erasing would shift later listeners and one would be skipped.
  // The entry is nulled instead, and fixedStep skips it and erases the nulls after the loop.
  if (inListeners_)
    *it = nullptr;
  else
    listeners_.erase(it);
}

// ---- Joining and leaving -----------------------------------------------------------------------

void PhysicsWorld::addCollider(Collider& collider) {
  if (collider.slot_) return;
  auto slot = std::make_unique<ColliderSlot>();
  slot->collider = &collider;
  slot->handle = collider.handle();
  slot->serial = nextSerial_++;
  collider.slot_ = slot.get();
  colliders_.push_back(std::move(slot));
  markDirty();
}

void PhysicsWorld::removeCollider(Collider& collider, bool keepPartnersInformed) {
  ColliderSlot* slot = collider.slot_;
  if (!slot) return;
  RACER_ASSERT(!stepping_);
  // Runs first, while the slot still has its role and object. Anything it leaves in pending is
  // dispatched after the next step, ahead of that step's own events.
  native_->tracker.forget(*slot, keepPartnersInformed, native_->pending);
  detachFromRole(*slot);
  collider.slot_ = nullptr;
  auto it = std::find_if(colliders_.begin(), colliders_.end(),
                         [&](const auto& s) { return s.get() == slot; });
  if (it != colliders_.end()) {
    // For a body part detachFromRole has already moved the shape to the graveyard, so this handles
    // the shapes of other roles.
    if ((*it)->shape) native_->graveyard.push_back(std::move((*it)->shape));
    colliders_.erase(it);
  }
  markDirty();
}

void PhysicsWorld::addBody(RigidBody& rb) {
  if (rb.slot_) return;
  auto slot = std::make_unique<BodySlot>();
  slot->component = &rb;
  slot->handle = rb.handle();
  slot->serial = nextSerial_++;
  slot->compound = std::make_unique<btCompoundShape>(false, 0);
  // Mass and inertia are placeholders to construct the body with; rebuildBody works out the real
  // ones. The mass must be above zero because Bullet takes zero to mean a static body.
  const float mass = rb.mass > 0 ? rb.mass : 1e-3f;
  const btScalar i = btScalar(0.1) * mass;
  btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, slot->compound.get(),
                                                btVector3(i, i, i));
  info.m_startWorldTransform = objectPose(rb.gameObject());
  slot->body = std::make_unique<btRigidBody>(info);
  // The pointer says which slot owns the native object and the index says which slot type the
  // pointer refers to. The two must be set together, as for colliders and characters.
  slot->body->setUserPointer(slot.get());
  slot->body->setUserIndex(int(NativeKind::Body));
  // The body is not in the Bullet world yet. The next flushNow builds its compound and adds it.
  slot->needsRebuild = true;
  rb.slot_ = slot.get();
  bodies_.push_back(std::move(slot));
  markDirty();
}

void PhysicsWorld::removeBody(RigidBody& rb) {
  BodySlot* slot = rb.slot_;
  if (!slot) return;
  RACER_ASSERT(!stepping_);
  // Parts go back to no role but keep their shapes, so the next flushNow can give them a new role,
  // such as static. Null entries are holes left by detachFromRole.
  for (ColliderSlot* part : slot->parts) {
    if (!part) continue;
    part->role = ColliderRole::None;
    part->body = nullptr;
    part->childIndex = -1;
  }
  for (auto& c : colliders_) {
    if (c->body != slot) continue;  // triggers riding on the body
    if (c->object) native_->world.removeCollisionObject(c->object.get());
    native_->rays.othersStale = true;
    c->object.reset();
    c->role = ColliderRole::None;
    c->body = nullptr;
  }
  removeBodyNative(*slot);
  rb.slot_ = nullptr;
  // writeOrder holds raw slot pointers, so the entry must go before the slot is freed on the next
  // line.
  std::erase(native_->writeOrder, slot);
  std::erase_if(bodies_, [&](const auto& b) { return b.get() == slot; });
  markDirty();
}

void PhysicsWorld::removeBodyNative(BodySlot& body) {
  if (!body.inWorld) return;
  // Must come before the removal, which throws away the manifolds that tell who was resting on
  // this body.
  wakeTouching(native_->dispatcher, body.body.get());
  native_->world.removeRigidBody(body.body.get());
  native_->rays.othersStale = true;
  body.inWorld = false;
}

void PhysicsWorld::dropDestroyed() {
  // A removal moves the next entry into index i, so i advances only when nothing was removed. The
  // same holds for the two loops below.
  for (size_t i = 0; i < colliders_.size();) {
    Collider& c = *colliders_[i]->collider;
    if (c.destroyRequested())
      removeCollider(c, false);
    else
      ++i;
  }
  for (size_t i = 0; i < bodies_.size();) {
    RigidBody& b = *bodies_[i]->component;
    if (b.destroyRequested())
      removeBody(b);
    else
      ++i;
  }
  for (size_t i = 0; i < characters_.size();) {
    CharacterController& c = *characters_[i]->component;
    if (c.destroyRequested())
      removeCharacter(c);
    else
      ++i;
  }
}

// ---- Structure
// -----------------------------------------------------------------------------------

void PhysicsWorld::flush() const {
  // Lets const callers apply waiting changes first. During a step nothing happens, since the
  // structure must not change while Bullet works on it; the flag stays set for a later flush.
  if (dirty_ && !stepping_) const_cast<PhysicsWorld*>(this)->flushNow();
}

void PhysicsWorld::flushNow() {
  if (!dirty_ || stepping_) return;
  dirty_ = false;
  dropDestroyed();
  // Removals in dropDestroyed mark the structure dirty again. The rest of this pass deals with
  // that, so the flag is cleared a second time.
  dirty_ = false;
  // Colliders come before bodies, because assigning them fills the bodies' part lists and sets
  // needsRebuild.
  for (size_t i = 0; i < colliders_.size(); ++i) assignCollider(*colliders_[i]);
  for (auto& b : bodies_)
    if (b->needsRebuild) rebuildBody(*b);
  // Old shapes can be freed only now: until the rebuild above, a body's compound could still point
  // at them.
  native_->graveyard.clear();
  native_->writeOrder.clear();
  for (auto& b : bodies_) native_->writeOrder.push_back(b.get());
  // Sorts by depth for writeBack. Being stable, it keeps bodies of equal depth in joining order,
  // so the order is repeatable.
  std::stable_sort(native_->writeOrder.begin(), native_->writeOrder.end(),
                   [](const BodySlot* a, const BodySlot* b) { return a->depth < b->depth; });
  dirty_ = false;
}

void PhysicsWorld::detachFromRole(ColliderSlot& slot) {
  switch (slot.role) {
    case ColliderRole::Static:
    case ColliderRole::Trigger:
      if (slot.object) {
        // Nothing can rest on a trigger, so only losing a static collider wakes its neighbours.
        if (slot.role == ColliderRole::Static) wakeTouching(native_->dispatcher, slot.object.get());
        if (inRayIndex(slot)) native_->rays.indexStale = true;
        native_->rays.othersStale = true;
        native_->world.removeCollisionObject(slot.object.get());
      }
      slot.object.reset();
      break;
    case ColliderRole::Part:
      if (slot.body) {
        // The entry is nulled, not erased, so the childIndex of the other parts stays right until
        // rebuildBody closes the gaps.
        if (slot.childIndex >= 0 && size_t(slot.childIndex) < slot.body->parts.size())
          slot.body->parts[size_t(slot.childIndex)] = nullptr;
        slot.body->needsRebuild = true;
      }
      // The body's compound still points at the shape until it is rebuilt.
      if (slot.shape) native_->graveyard.push_back(std::move(slot.shape));
      break;
    case ColliderRole::None:
      break;
  }
  slot.role = ColliderRole::None;
  slot.body = nullptr;
  slot.childIndex = -1;
}

void PhysicsWorld::assignCollider(ColliderSlot& slot) {
  Collider& c = *slot.collider;
  RigidBody* rb = c.attachedRigidbody();
  // Compares what the collider should be now with what its slot records, and does nothing when
  // both shape and role still match. This lets flushNow call it for every collider on each pass.
  BodySlot* target = rb ? rb->slot_ : nullptr;
  ColliderRole want = ColliderRole::None;
  if (!(rb && !target)) {  // a body that has not joined yet keeps its colliders waiting
    // A trigger on a body does not join the compound. It gets an object of its own, because the
    // no-contact-response flag applies to a whole collision object and would make the body pass
    // through things.
    want = c.isTrigger ? ColliderRole::Trigger : target ? ColliderRole::Part : ColliderRole::Static;
  }
  const ColliderShapeDesc desc = c.shapeDesc();
  const Vec3 scale = absScale(c.transform());
  const bool forBody = want == ColliderRole::Part;

  const bool sameShape = desc == slot.desc && scale == slot.scale;
  // A body part needs a convex hull (no meshInterface), any other role needs triangles. A static
  // mesh that gains a rigidbody gives false != true here and is built again, even at the same
  // size.
  bool shapeStale = !slot.shape || !sameShape ||
                    (desc.kind == ColliderShapeDesc::Kind::Mesh &&
                     (slot.shape->meshInterface == nullptr) != forBody);
  const bool roleSame = want == slot.role && target == slot.body && c.isTrigger == slot.trigger &&
                        c.center == slot.center;
  if (!shapeStale && roleSame) return;
  if (slot.shapeFailed && sameShape && slot.role == ColliderRole::None) return;  // already reported

  detachFromRole(slot);
  if (want == ColliderRole::None) return;

  // shapeStale was worked out before the detach, which takes the shape away from a former body
  // part, so the pointer is tested again.
  if (shapeStale || !slot.shape) {
    std::string error;
    slot.shape = makeShape(c, desc, scale, forBody, error);
    slot.desc = desc;
    slot.scale = scale;
    slot.shapeFailed = slot.shape == nullptr;
    if (!slot.shape) {
      Log::warning("physics", describe(c) + " is left out of the physics world: " + error);
      return;
    }
  }

  slot.trigger = c.isTrigger;
  slot.center = c.center;
  slot.version = c.transform().version();
  btDiscreteDynamicsWorld& w = native_->world;
  if (want == ColliderRole::Part) {
    // On failure the role stays None, so syncBeforeStep marks the structure dirty and the collider
    // is tried again in the next step.
    if (!relativePose(c.gameObject(), target->component->gameObject(), c.center, slot.relPos,
                      slot.relRot))
      return;
    slot.childPose = childPoseOf(c.gameObject(), target->component->gameObject());
    slot.role = ColliderRole::Part;
    slot.body = target;
    slot.childIndex = int(target->parts.size());
    target->parts.push_back(&slot);
    target->needsRebuild = true;
    return;
  }
  auto object = std::make_unique<btCollisionObject>();
  object->setCollisionShape(slot.shape->shape.get());
  object->setWorldTransform(colliderWorldPose(c));
  object->setUserPointer(&slot);
  object->setUserIndex(int(NativeKind::Collider));
  object->setFriction(settings_.friction);
  object->setRestitution(settings_.bounciness);
  if (want == ColliderRole::Trigger) {
    object->setCollisionFlags(object->getCollisionFlags() |
                              btCollisionObject::CF_NO_CONTACT_RESPONSE);
    w.addCollisionObject(object.get(), groups::kTrigger, groups::kTriggerMask);
    slot.body = target;
  } else {
    object->setCollisionFlags(object->getCollisionFlags() | btCollisionObject::CF_STATIC_OBJECT);
    w.addCollisionObject(object.get(), groups::kStatic, groups::kStaticMask);
  }
  // Marked asleep, the object is left out when Bullet refreshes the boxes of active objects. Code
  // that moves it must update its box by hand.
  object->setActivationState(ISLAND_SLEEPING);
  slot.object = std::move(object);
  slot.role = want;
  if (inRayIndex(slot)) native_->rays.indexStale = true;
  native_->rays.othersStale = true;
}

void PhysicsWorld::rebuildBody(BodySlot& b) {
  RigidBody& rb = *b.component;
  btRigidBody& body = *b.body;
  btDiscreteDynamicsWorld& w = native_->world;

  // Closes the holes left by detached parts; the loop below then renumbers childIndex to match the
  // new positions.
  std::erase(b.parts, nullptr);
  std::vector<MassPart> parts;
  parts.reserve(b.parts.size());
  for (size_t i = 0; i < b.parts.size(); ++i) {
    ColliderSlot& p = *b.parts[i];
    p.childIndex = int(i);
    parts.push_back({p.shape->shape.get(), toBt(p.relPos, p.relRot), p.shape->volume});
  }
  float mass = rb.mass;
  if (!(mass > 0)) {
    Log::warning("physics", describe(rb) + " has mass " + std::to_string(rb.mass) +
                                "; it must be positive, 0.001 kg is used");
    mass = 1e-3f;
  }
  const MassProperties mp = computeMassProperties(parts, mass, toBt(rb.centerOfMass));

  auto compound = std::make_unique<btCompoundShape>(false, int(parts.size()));
  // Bullet requires the centre of mass at the body's origin, so part poses are re-expressed in
  // that frame. With an unrotated centre of mass at (0, 0.5, 0), a part at (0, 1, 0) sits at (0,
  // 0.5, 0) in the compound.
  const btTransform toBody = mp.bodyFrame.inverse();
  for (const MassPart& p : parts)
    compound->addChildShape(toBody * p.pose, const_cast<btCollisionShape*>(p.shape));

  const bool hadState = b.inWorld;
  // Position and velocities are read before the pose changes, because the correction near the end
  // needs the old centre of mass.
  const btVector3 oldCom = body.getCenterOfMassPosition();
  const btVector3 v = body.getLinearVelocity();
  const btVector3 av = body.getAngularVelocity();
  // The body leaves the world before its shape and mass change, and addRigidBody below puts it
  // back with the group and mask for its current kind.
  removeBodyNative(b);

  // The body is switched to the new compound first, since the move on the next line frees the old
  // one.
  body.setCollisionShape(compound.get());
  b.compound = std::move(compound);
  b.comFrame = mp.bodyFrame;
  b.inertia = fromBt(mp.inertia);
  b.inertiaRotation = fromBt(mp.bodyFrame.getRotation());
  {
    btVector3 lo, hi;
    // A body without colliders gets a nominal half-metre cube, so the extents used by
    // clampFastBodies are never zero.
    if (parts.empty()) {
      b.minExtent = 0.25f;
      b.boxCentre = btVector3(0, 0, 0);
      b.boxHalf = btVector3(0.25f, 0.25f, 0.25f);
    } else {
      b.compound->getAabb(btTransform::getIdentity(), lo, hi);
      const btVector3 half = (hi - lo) * 0.5f;
      // Half the smallest side, but at least 1 cm, so the ball swept by clampFastBodies has a real
      // radius even for a flat body.
      b.minExtent = float(std::max<btScalar>(std::min({half.x(), half.y(), half.z()}), 0.01f));
      b.boxCentre = (hi + lo) * 0.5f;
      b.boxHalf = half;
    }
  }
  GameObject& obj = rb.gameObject();
  b.depth = depthOf(obj);
  // The Bullet pose is the object's pose followed by comFrame. writeBack undoes this with the
  // inverse, so the two must be changed together.
  body.setCenterOfMassTransform(objectPose(obj) * mp.bodyFrame);

  int flags = body.getCollisionFlags() &
              ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT);
  if (rb.isKinematic) {
    // Zero mass means an infinite one to Bullet: contacts push others away from this body but do
    // not move it.
    body.setMassProps(0, btVector3(0, 0, 0));
    body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT |
                           btCollisionObject::CF_STATIC_OBJECT);
    w.addRigidBody(&body, groups::kKinematic, groups::kKinematicMask);
  } else {
    body.setCollisionFlags(flags);
    body.setMassProps(mass, mp.inertia);
    body.updateInertiaTensor();
    w.addRigidBody(&body, groups::kBody, groups::kBodyMask);
  }
  b.inWorld = true;
  native_->rays.othersStale = true;
  b.needsRebuild = false;
  b.version = obj.transform().version();
  // Must follow addRigidBody, which hands the world's gravity to a dynamic body; a body with
  // useGravity off would otherwise keep it.
  applyBodyParameters(b, true);
  if (hadState && !rb.isKinematic) {
    // Same motion of the material, measured at the new centre of mass.
    const btVector3 newCom = body.getCenterOfMassPosition();
    // A spinning body has a different speed at each point. With spin (0, 2, 0) and a centre moved
    // by (1, 0, 0), the cross product adds (0, 0, -2); without it, adding a collider would change
    // the motion.
    body.setLinearVelocity(v + av.cross(newCom - oldCom));
    body.setAngularVelocity(rb.freezeRotation ? btVector3(0, 0, 0) : av);
  }
  // setCenterOfMassTransform copied the velocities before the correction above, so the copies are
  // refreshed.
  body.setInterpolationLinearVelocity(body.getLinearVelocity());
  body.setInterpolationAngularVelocity(body.getAngularVelocity());
  w.updateSingleAabb(&body);
}

void PhysicsWorld::applyBodyParameters(BodySlot& b, bool force) {
  RigidBody& rb = *b.component;
  BodySlot::Applied& a = b.applied;
  btRigidBody& body = *b.body;
  if (!force) {
    // These three affect inertia, compound or collision group, so they need a rebuild. `applied`
    // is left as it was; the rebuild calls back with force set and records the new values.
    if (rb.mass != a.mass || rb.isKinematic != a.isKinematic || rb.centerOfMass != a.centerOfMass) {
      b.needsRebuild = true;
      markDirty();
      return;
    }
    if (rb.drag == a.drag && rb.angularDrag == a.angularDrag && rb.useGravity == a.useGravity &&
        rb.freezeRotation == a.freezeRotation && rb.canSleep == a.canSleep &&
        rb.continuousCollision == a.ccd)
      return;
  }
  // Bullet damps by (1 - d) per second; exp(-drag) gives a decay rate of `drag` per second.
  const btScalar lin = 1 - std::exp(-std::max(0.0f, rb.drag));
  // A drag of 0.5 gives 1 - exp(-0.5) = 0.393, so about 61% of the speed is left after a second.
  // Negative drag counts as 0, and the 0.999 cap below takes effect from a drag of about 6.9.
  const btScalar ang = 1 - std::exp(-std::max(0.0f, rb.angularDrag));
  body.setDamping(std::min<btScalar>(lin, 0.999f), std::min<btScalar>(ang, 0.999f));
  if (rb.useGravity && !rb.isKinematic) {
    // The flag decides whether Bullet's world gravity reaches this body, and the vector is what
    // acts on it. Both are set, so a later change of world gravity does not bring back gravity
    // that was switched off.
    body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(toBt(settings_.gravity));
  } else {
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setGravity(btVector3(0, 0, 0));
  }
  body.setAngularFactor(rb.freezeRotation ? 0.0f : 1.0f);
  // The zero angular factor blocks new rotation but does not remove spin the body already has.
  if (rb.freezeRotation) body.setAngularVelocity(btVector3(0, 0, 0));
  body.setSleepingThresholds(settings_.sleepLinearSpeed, settings_.sleepAngularSpeed);
  // Bullet's plain setActivationState cannot leave DISABLE_DEACTIVATION, hence the forced calls.
  // In the remaining case, an unforced change such as new drag, a sleeping body is left asleep.
  if (rb.isKinematic || !rb.canSleep)
    body.forceActivationState(DISABLE_DEACTIVATION);
  else if (body.getActivationState() == DISABLE_DEACTIVATION || force)
    body.forceActivationState(ACTIVE_TAG);
  body.setFriction(settings_.friction);
  body.setRestitution(settings_.bounciness);
  a.mass = rb.mass;
  a.drag = rb.drag;
  a.angularDrag = rb.angularDrag;
  a.useGravity = rb.useGravity;
  a.isKinematic = rb.isKinematic;
  a.freezeRotation = rb.freezeRotation;
  a.canSleep = rb.canSleep;
  a.ccd = rb.continuousCollision;
  a.centerOfMass = rb.centerOfMass;
}

// ---- Stepping
// ---------------------------------------------------------------------------------------

void PhysicsWorld::syncBeforeStep(float dt) {
  // Destroyed components go first, so the loops below do not read them. Then colliders are
  // compared with their slots, the structure is flushed once, and last the poses of bodies and
  // characters are copied in.
  dropDestroyed();
  btDiscreteDynamicsWorld& w = native_->world;
  for (auto& sp : colliders_) {
    ColliderSlot& s = *sp;
    Collider& c = *s.collider;
    if (s.role == ColliderRole::None) {
      // A collider waiting for its body is tried again in each step. One whose shape failed is
      // left alone until its description changes, so the work is not repeated for nothing.
      if (!s.shapeFailed || c.shapeDesc() != s.desc) markDirty();
      continue;
    }
    if (c.isTrigger != s.trigger || c.center != s.center || c.shapeDesc() != s.desc) {
      markDirty();
      continue;
    }
    // The version stands for the whole transform: if it is unchanged, the pose and scale checks
    // below are skipped.
    const uint32_t v = c.transform().version();
    if (v == s.version) continue;
    s.version = v;
    if (s.role == ColliderRole::Part && s.body &&
        &c.gameObject() == &s.body->component->gameObject()) {
      // On its body's own object (a car's chassis, moved every step): the pose in the body's
      // frame is the centre scaled by the object's scale, as relativePose works it out.
      const Vec3 scale = c.transform().lossyScale();
      if (Vec3{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)} != s.scale) {
        markDirty();
        continue;
      }
      const Vec3 pos = Vec3::scale(scale, c.center);
      // Normalized the same way as in relativePose, so the exact comparison with the stored
      // rotation does not see a false difference and rebuild the body in each step.
      const Quat rot = Quat::identity().normalized();
      if (pos != s.relPos || rot != s.relRot) {
        s.relPos = pos;
        s.relRot = rot;
        s.body->needsRebuild = true;
        markDirty();
      }
      continue;
    }
    RigidBody* rb = c.attachedRigidbody();
    // Catches a collider that now belongs to another body, or to none, for instance after it was
    // given a new parent.
    if ((rb ? rb->slot_ : nullptr) != s.body) {
      markDirty();
      continue;
    }
    // A car's box on a child of the car root: the root moved, the box did not move in it.
    if (s.role == ColliderRole::Part &&
        sameChildPose(s.childPose, c.gameObject(), s.body->component->gameObject()))
      continue;
    if (absScale(c.transform()) != s.scale) {
      markDirty();
      continue;
    }
    if (s.role == ColliderRole::Part) {
      const GameObject& bodyObject = s.body->component->gameObject();
      Vec3 pos;
      Quat rot;
      if (!relativePose(c.gameObject(), bodyObject, c.center, pos, rot)) {
        markDirty();
        continue;
      }
      if (pos != s.relPos || rot != s.relRot) {
        s.relPos = pos;
        s.relRot = rot;
        s.body->needsRebuild = true;
        markDirty();
      }
      // Records the values just used, so that the next step can stop at sameChildPose if only the
      // body moves.
      s.childPose = childPoseOf(c.gameObject(), bodyObject);
    } else if (s.object) {
      // Sleeping bodies that rested on the old place are woken before the move, while the contacts
      // still name them.
      if (s.role == ColliderRole::Static) wakeTouching(native_->dispatcher, s.object.get());
      if (inRayIndex(s)) native_->rays.indexStale = true;
      s.object->setWorldTransform(colliderWorldPose(c));
      w.updateSingleAabb(s.object.get());
      native_->rays.boxesStale = true;
    }
  }
  // Runs after the collider loop and before the flush, so a body with both a moved part and a new
  // mass is rebuilt once.
  for (auto& b : bodies_) applyBodyParameters(*b, false);
  flushNow();

  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    btRigidBody& body = *b.body;
    GameObject& obj = b.component->gameObject();
    // writeBack stores the version after its own writes, so a difference here means that code
    // outside the step moved the object.
    const uint32_t v = obj.transform().version();
    if (b.component->isKinematic) {
      btTransform target = body.getWorldTransform();
      b.pose0 = target;  // where this step's motion starts
      if (v != b.version) {
        target = objectPose(obj) * b.comFrame;
        body.setWorldTransform(target);
        w.updateSingleAabb(&body);
        native_->rays.boxesStale = true;
        b.version = v;
      }
      btVector3 lin, ang;
      // setWorldTransform leaves the interpolation transform at the earlier pose, so the
      // difference over dt is the speed: 0.1 m in 0.02 s gives 5 m/s.
      btTransformUtil::calculateVelocity(body.getInterpolationWorldTransform(), target, dt, lin,
                                         ang);
      b.v0 = lin;
      b.w0 = ang;
      b.kinematicVelocityKnown = true;
    } else if (v != b.version) {
      // Moved by code: the body jumps there and keeps its velocity.
      body.setCenterOfMassTransform(objectPose(obj) * b.comFrame);
      body.activate(true);
      w.updateSingleAabb(&body);
      native_->rays.boxesStale = true;
      b.version = v;
    }
  }
  // Boxes of objects that did not move here are the ones the ray cache copied after the
  // last step; only those moved above (or joining, which marks the object list) are stale.
  for (auto& c : characters_) syncCharacter(*c);
}

void PhysicsWorld::syncColliderPoses() {
  btDiscreteDynamicsWorld& w = native_->world;
  for (auto& sp : colliders_) {
    ColliderSlot& s = *sp;
    // writeBack has just moved the objects that triggers ride on; without this the triggers would
    // sit where they were before the step. It must therefore run after writeBack.
    if (s.role != ColliderRole::Trigger || !s.object) continue;
    Collider& c = *s.collider;
    const uint32_t v = c.transform().version();
    if (v == s.version) continue;
    s.version = v;
    s.object->setWorldTransform(colliderWorldPose(c));
    w.updateSingleAabb(s.object.get());
  }
}

void PhysicsWorld::clampFastBodies() {
  // Bullet's own swept contacts only work for single convex shapes; our bodies are compounds.
  // A body with continuousCollision whose middle (the middle of its box) moved further in this
  // step than its box reaches ahead along the motion could have gone into or through a surface
  // the contacts would then push it out of on the far side. The middle's path is swept with a
  // ball half as thick as the body; where the ball meets a surface the body is put back so
  // that its box's leading face stops at the surface (never behind where it started), and the
  // next step's contact stops it. The middle, not the centre of mass, so that a body whose
  // centre of mass sits low (a car) does not sweep into the road it drives on.
  btDiscreteDynamicsWorld& w = native_->world;
  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.inWorld || !b.component->continuousCollision || b.component->isKinematic) continue;
    btRigidBody& body = *b.body;
    const btTransform pose1 = body.getCenterOfMassTransform();
    const btVector3 from = b.pose0 * b.boxCentre, to = pose1 * b.boxCentre;
    const btVector3 motion = to - from;
    const btScalar length = motion.length();
    // A middle that did not move has no direction, and the division below would fail. The negated
    // test also skips NaN.
    if (!(length > btScalar(1e-6))) continue;
    // How far the box reaches ahead of its middle along the motion.
    const btVector3 along = pose1.getBasis().transpose() * (motion / length);
    // With half sizes (1, 0.5, 2) and motion along the body's z axis the reach is 2. A step of 1.5
    // m is left to ordinary contacts; one of 3 m is swept.
    const btScalar reach = btFabs(along.x()) * b.boxHalf.x() + btFabs(along.y()) * b.boxHalf.y() +
                           btFabs(along.z()) * b.boxHalf.z();
    if (length <= reach) continue;
    const btScalar radius = b.minExtent * 0.5f;
    btSphereShape ball(radius);
    FastBodySweep cb(&body, motion);
    w.convexSweepTest(&ball, btTransform(pose1.getBasis(), from), btTransform(pose1.getBasis(), to),
                      cb, 0);
    if (!cb.hasHit()) continue;
    // With length 4, reach 2, radius 0.25 and a hit at 0.75, the ball's front meets the wall at
    // 3.25, so the middle may travel 3.25 - 2 - 0.01 = 1.24. That makes t 0.31, with the last
    // centimetre left as a gap.
    const btScalar travel = cb.m_closestHitFraction * length + radius - reach - btScalar(0.01);
    const btScalar t = std::max<btScalar>(0, travel / length);
    // The centre of mass goes back along its own path by the same fraction, while the rotation
    // reached in the step is kept.
    body.setCenterOfMassTransform(
        btTransform(pose1.getBasis(), b.com0 + (pose1.getOrigin() - b.com0) * t));
    // Stopped at the surface: the body keeps none of its speed into it (left there, the
    // next step would carry it in again before any contact could take it out).
    const btVector3 v = body.getLinearVelocity();
    // Negative when moving into the surface, as the normal points out of it. Velocity (0, 0, 40)
    // against normal (0, 0, -1) gives -40 and leaves zero; speed along the surface is kept.
    const btScalar into = v.dot(cb.normal);
    if (into < 0) body.setLinearVelocity(v - cb.normal * into);
  }
}

void PhysicsWorld::writeBack() {
  for (BodySlot* b : native_->writeOrder) {
    // Kinematic bodies are driven by their transforms, not the other way round, and sleeping
    // bodies have not moved.
    if (!b->inWorld || b->component->isKinematic || !b->body->isActive()) continue;
    const btTransform pose = b->body->getCenterOfMassTransform() * b->comFrame.inverse();
    b->component->gameObject().transform().setPositionAndRotation(fromBt(pose.getOrigin()),
                                                                  fromBt(pose.getRotation()));
  }
  // Versions are read in a second pass because writing a parent also moves its children. Read too
  // early, a child's version would look like a move by code in the next step and wake the body.
  for (BodySlot* b : native_->writeOrder)
    b->version = b->component->gameObject().transform().version();
}

void PhysicsWorld::fixedStep(Scene& /*scene*/, float dt) {
  if (!(dt > 0)) return;
  syncBeforeStep(dt);

  inListeners_ = true;
  // Goes by index and reads the size each time, so a listener may register another one during the
  // call; the new one then still runs in this step.
  for (size_t i = 0; i < listeners_.size(); ++i) {
    PhysicsStepListener* l = listeners_[i];
    if (!l) continue;
    // A listener that throws is logged, and the remaining listeners and the step still run.
    try {
      l->prePhysicsStep(dt);
    } catch (const std::exception& e) {
      Log::error("physics", std::string("a step listener failed: ") + e.what());
    }
  }
  inListeners_ = false;
  std::erase(listeners_, nullptr);
  // Comes after inListeners_ is cleared, so the listeners it removes are really erased. The flush
  // that follows applies any structure changes the listeners made before Bullet steps.
  settleVehicles();
  flushNow();

  for (auto& bp : bodies_) {
    BodySlot& b = *bp;
    if (!b.inWorld) continue;
    if (b.component->isKinematic) {
      b.com0 = b.body->getCenterOfMassPosition();
      continue;  // pose0 and velocities were taken when its transform was synced
    }
    // State at the start of the step, read after the flush because a rebuild can shift the centre
    // of mass. clampFastBodies needs pose0 and com0 to know where the motion began.
    b.pose0 = b.body->getCenterOfMassTransform();
    b.com0 = b.pose0.getOrigin();
    b.v0 = b.body->getLinearVelocity();
    b.w0 = b.body->getAngularVelocity();
  }

  // Until this is cleared, flushes do nothing and removing a component trips an assertion.
  stepping_ = true;
  // Zero substeps makes Bullet take exactly one step of dt, with no accumulated time and no
  // interpolation.
  native_->world.stepSimulation(dt, 0, dt);
  clampFastBodies();
  writeBack();
  native_->world.updateAabbs();  // queries before the next step see the new poses
  syncColliderPoses();
  native_->rays.boxesStale = true;
  StepEvents& events = native_->events;
  events.clear();
  // Events are gathered while the structure is locked and dispatched once stepping_ is false, so
  // handlers may add and remove components.
  collectEvents(dt, events);
  stepping_ = false;
  ++stepCount_;

  if (!native_->pending.events.empty()) {
    StepEvents owed;
    // Swapped into a local list because handlers may cause new pending events; those wait for the
    // next step instead of changing the list being walked.
    owed.events.swap(native_->pending.events);
    dispatch(owed);
  }
  dispatch(events);
  flushNow();
}

// ---- Characters
// ------------------------------------------------------------------------------------

void PhysicsWorld::addCharacter(CharacterController& character) {
  if (character.slot_) return;
  auto slot = std::make_unique<CharacterSlot>();
  slot->component = &character;
  slot->handle = character.handle();
  character.slot_ = slot.get();
  CharacterSlot& s = *slot;
  characters_.push_back(std::move(slot));
  // Any value other than the current version will do. At version 0 the unsigned subtraction wraps
  // to the largest value, which still differs.
  s.version = character.transform().version() - 1;  // first sync places the capsule
  syncCharacter(s);
}

void PhysicsWorld::removeCharacter(CharacterController& character) {
  CharacterSlot* slot = character.slot_;
  if (!slot) return;
  RACER_ASSERT(!stepping_);
  if (slot->object) native_->world.removeCollisionObject(slot->object.get());
  character.slot_ = nullptr;
  std::erase_if(characters_, [&](const auto& c) { return c.get() == slot; });
}

void PhysicsWorld::syncCharacter(CharacterSlot& s) {
  CharacterController& c = *s.component;
  btDiscreteDynamicsWorld& w = native_->world;
  const float radius = std::max(c.radius, 0.01f);
  // A capsule cannot be shorter than its two caps: radius 0.5 with height 0.8 is treated as height
  // 1, a plain sphere.
  const float height = std::max(c.height, 2.0f * radius);
  if (!s.object || radius != s.radius || height != s.height) {
    // The old object leaves the world before the next line frees the shape it points at.
    if (s.object) w.removeCollisionObject(s.object.get());
    s.shape = std::make_unique<btCapsuleShape>(radius, height - 2.0f * radius);
    s.object = std::make_unique<btCollisionObject>();
    s.object->setCollisionShape(s.shape.get());
    s.object->setCollisionFlags(s.object->getCollisionFlags() |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
    s.object->setUserPointer(&s);
    s.object->setUserIndex(int(NativeKind::Character));
    s.object->setFriction(settings_.friction);
    // The rotation is the identity, so the capsule stands upright however the object is turned,
    // and `center` is added as a world offset without rotation or scale.
    s.object->setWorldTransform(
        btTransform(btQuaternion::getIdentity(), toBt(c.transform().position() + c.center)));
    w.addCollisionObject(s.object.get(), groups::kCharacter, groups::kCharacterMask);
    // Keeps the capsule active, so Bullet goes on refreshing its box and does not put it to sleep
    // between moves.
    s.object->forceActivationState(DISABLE_DEACTIVATION);
    s.radius = radius;
    s.height = height;
    // Forces the pose update below to run once for the new object.
    s.version = c.transform().version() - 1;
  }
  const uint32_t v = c.transform().version();
  if (v == s.version) return;
  s.version = v;
  s.object->setWorldTransform(
      btTransform(btQuaternion::getIdentity(), toBt(c.transform().position() + c.center)));
  w.updateSingleAabb(s.object.get());
}

}  // namespace racer
