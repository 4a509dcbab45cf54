#include "platform/physics/character_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(CharacterController)

void CharacterController::onCreate() { PhysicsWorld::get(scene()); }

void CharacterController::onActivated() { PhysicsWorld::get(scene()).addCharacter(*this); }

void CharacterController::onDeactivated() {
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeCharacter(*this);
}

void CharacterController::onDestroy() {
  if (PhysicsWorld* world = PhysicsWorld::of(scene())) world->removeCharacter(*this);
}

namespace {

constexpr int kSolidForCharacter = groups::kBody | groups::kStatic | groups::kKinematic | groups::kCharacter;

/// Closest surface the capsule meets while moving, ignoring itself and surfaces it is
/// already leaving.
struct MoveSweep : btCollisionWorld::ConvexResultCallback {
  const btCollisionObject* self;
  btVector3 direction;
  btVector3 normal{0, 0, 0};
  btVector3 point{0, 0, 0};
  MoveSweep(const btCollisionObject* me, const btVector3& dir) : self(me), direction(dir) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = kSolidForCharacter;
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (proxy->m_clientObject == self) return false;
    return ConvexResultCallback::needsCollision(proxy);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
    btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                     : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    if (n.dot(direction) > 0) return m_closestHitFraction;  // moving away from it
    m_closestHitFraction = r.m_hitFraction;
    normal = n;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

/// Deepest overlap of the capsule with the world at its current pose.
struct Penetration : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* self;
  btVector3 push{0, 0, 0};
  btScalar depth = 0;
  explicit Penetration(const btCollisionObject* me) : self(me) {
    // Dynamic bodies are pushed out of the capsule by the solver, not the other way round.
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = groups::kStatic | groups::kKinematic | groups::kCharacter;
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                           const btCollisionObjectWrapper*, int, int) override {
    const btScalar d = cp.getDistance();
    if (d >= depth) return 0;
    depth = d;
    // The normal points from the second object towards the first.
    push = w0->getCollisionObject() == self ? cp.m_normalWorldOnB : -cp.m_normalWorldOnB;
    return 0;
  }
};

struct Mover {
  btCollisionWorld& world;
  btCollisionObject& object;
  const btConvexShape& shape;
  btVector3 pos;  // capsule centre
  float skin;
  btVector3 hitPoint{0, 0, 0};  // of the last sweep that hit

  btTransform at(const btVector3& p) const { return btTransform(btQuaternion::getIdentity(), p); }

  /// Moves by `delta` until the first hit and returns whether a surface is within the skin
  /// width of where the move ends (with its normal). `fraction` is the part of delta travelled.
  bool sweep(const btVector3& delta, btScalar& fraction, btVector3& normal) {
    const btScalar len = delta.length();
    fraction = 1;
    if (len < btScalar(1e-7)) return false;
    const btVector3 dir = delta / len;
    // Look one skin width further so that a surface we already rest against counts as hit.
    const btScalar reach = len + skin;
    MoveSweep cb(&object, dir);
    world.convexSweepTest(&shape, at(pos), at(pos + dir * reach), cb, 0);
    if (!cb.hasHit()) {
      pos += delta;
      return false;
    }
    const btScalar travel = std::clamp<btScalar>(cb.m_closestHitFraction * reach - skin, 0, len);
    fraction = travel / len;
    pos += dir * travel;
    normal = cb.normal.safeNormalize();
    hitPoint = cb.point;
    return true;
  }

  void recover() {
    for (int i = 0; i < 4; ++i) {
      object.setWorldTransform(at(pos));
      Penetration cb(&object);
      world.contactTest(&object, cb);
      if (cb.depth > -btScalar(1e-4)) return;
      pos += cb.push * (-cb.depth + btScalar(1e-4));
    }
  }
};

}  // namespace

bool CharacterController::simpleMove(const Vec3& velocity) {
  const float dt = Time::deltaTime();
  PhysicsWorld* world = PhysicsWorld::of(scene());
  const float g = world ? world->gravity().y : -9.81f;
  if (grounded_ && verticalSpeed_ < 0) verticalSpeed_ = 0;
  verticalSpeed_ += g * dt;
  move(Vec3{velocity.x * dt, verticalSpeed_ * dt, velocity.z * dt});
  if (grounded_) verticalSpeed_ = 0;
  if ((flags_ & Above) && verticalSpeed_ > 0) verticalSpeed_ = 0;
  return grounded_;
}

uint32_t CharacterController::move(const Vec3& motion) {
  PhysicsWorld* world = PhysicsWorld::of(scene());
  if (!world || !slot_) {
    transform().setPosition(transform().position() + motion);
    return flags_ = None;
  }
  world->flush();
  world->syncCharacter(*slot_);
  btCollisionWorld& bw = world->native_->world;
  CharacterSlot& s = *slot_;
  Mover m{bw, *s.object, *s.shape, toBt(transform().position() + center), std::max(skinWidth, 1e-4f)};
  const btVector3 up(0, 1, 0);
  const float walkable = std::cos(std::clamp(slopeLimit, 0.0f, 90.0f) * mathf::kDeg2Rad);
  const bool wasGrounded = grounded_;
  uint32_t flags = None;
  bool grounded = false;

  m.recover();
  const btScalar feet = m.pos.y() - s.height * 0.5f;
  const btVector3 horizontal(motion.x, 0, motion.z);
  const btScalar vertical = motion.y;
  // Step up first so that low obstacles are walked over.
  const float step = wasGrounded && horizontal.length2() > 0 ? std::clamp(stepOffset, 0.0f, height) : 0.0f;
  btScalar raised = 0;
  if (step > 0) {
    const btVector3 before = m.pos;
    btScalar f;
    btVector3 n;
    m.sweep(up * step, f, n);
    raised = (m.pos - before).y();
  }
  // Walk, sliding along what is in the way.
  btVector3 remaining = horizontal;
  for (int i = 0; i < 4 && remaining.length2() > btScalar(1e-12); ++i) {
    btScalar f;
    btVector3 n;
    if (!m.sweep(remaining, f, n)) break;
    flags |= Sides;
    remaining *= (1 - f);
    // Walls stop the horizontal push; they never lift the character.
    btVector3 wall(n.x(), 0, n.z());
    if (wall.length2() < btScalar(1e-8)) break;
    wall.normalize();
    remaining -= wall * remaining.dot(wall);
    remaining.setY(0);
  }
  // Then down (or up when moving upwards), including the climb of the step.
  const btScalar down = vertical - raised - (wasGrounded ? step : 0.0f);
  if (down < 0) {
    const btVector3 before = m.pos;
    btScalar f;
    btVector3 n;
    if (m.sweep(up * down, f, n)) {
      // Flat enough, or the edge of a step no higher than stepOffset above the feet.
      const bool stepEdge = n.y() > 0 && wasGrounded && m.hitPoint.y() <= feet + stepOffset;
      if (n.y() >= walkable || stepEdge) {
        grounded = true;
        flags |= Below;
      } else {
        flags |= Sides;
      }
    } else if (wasGrounded && vertical > down) {
      // Nothing under the snap distance: fall only by this move's own amount.
      m.pos = before + up * (vertical - raised);
    }
  } else if (down > 0) {
    btScalar f;
    btVector3 n;
    if (m.sweep(up * down, f, n)) flags |= Above;
  }
  m.recover();

  transform().setPosition(fromBt(m.pos) - center);
  world->syncCharacter(s);
  grounded_ = grounded;
  flags_ = flags;
  return flags;
}

}  // namespace racer
