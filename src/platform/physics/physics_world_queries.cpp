// PhysicsWorld: ray, sphere-cast and overlap queries, explosions, bounds.
#include <algorithm>
#include <bit>
#include <cmath>
#include <unordered_set>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <BulletCollision/NarrowPhaseCollision/btSubSimplexConvexCast.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/physics/bounds.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"

namespace racer {

namespace {

/// Longest query (m): keeps "infinite" rays finite for Bullet.
constexpr float kMaxQueryDistance = 1.0e5f;

int solidMask(bool withTriggers) {
  return groups::kSolid | (withTriggers ? groups::kTrigger : 0);
}

/// Skips the colliders of one body (its compound and the triggers riding on it).
bool belongsTo(const btCollisionObject* object, const RigidBody* body) {
  if (!body) return false;
  const BodySlot* owner = ownerBodyOf(object);
  return owner && owner->component == body;
}

struct ClosestRay : btCollisionWorld::RayResultCallback {
  const RigidBody* ignore;
  ColliderSlot* slot = nullptr;
  btVector3 normal{0, 1, 0};
  ClosestRay(const RigidBody* ignoreBody, bool triggers) : ignore(ignoreBody) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = solidMask(triggers);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!RayResultCallback::needsCollision(proxy)) return false;
    return !belongsTo(static_cast<const btCollisionObject*>(proxy->m_clientObject), ignore);
  }
  btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const bool compound = r.m_collisionObject->getUserIndex() == int(NativeKind::Body);
    ColliderSlot* s = colliderSlotOf(r.m_collisionObject, compound ? child : -1);
    if (!s) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    m_collisionObject = r.m_collisionObject;
    slot = s;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    return r.m_hitFraction;
  }
};

struct ClosestSweep : btCollisionWorld::ConvexResultCallback {
  const RigidBody* ignore;
  ColliderSlot* slot = nullptr;
  btVector3 normal{0, 1, 0}, point{0, 0, 0};
  ClosestSweep(const RigidBody* ignoreBody, bool triggers) : ignore(ignoreBody) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = solidMask(triggers);
  }
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    if (!ConvexResultCallback::needsCollision(proxy)) return false;
    return !belongsTo(static_cast<const btCollisionObject*>(proxy->m_clientObject), ignore);
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r,
                           bool normalInWorldSpace) override {
    const int child = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
    const bool compound = r.m_hitCollisionObject->getUserIndex() == int(NativeKind::Body);
    ColliderSlot* s = colliderSlotOf(r.m_hitCollisionObject, compound ? child : -1);
    if (!s) return m_closestHitFraction;
    m_closestHitFraction = r.m_hitFraction;
    slot = s;
    normal = normalInWorldSpace
                 ? r.m_hitNormalLocal
                 : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
    point = r.m_hitPointLocal;
    return r.m_hitFraction;
  }
};

struct OverlapCollector : btCollisionWorld::ContactResultCallback {
  const btCollisionObject* probe;
  std::vector<Collider*>& out;
  std::unordered_set<const ColliderSlot*> seen;
  OverlapCollector(const btCollisionObject* p, std::vector<Collider*>& o, bool triggers)
      : probe(p), out(o) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = solidMask(triggers);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsProbe = w0->getCollisionObject() == probe;
    const btCollisionObject* other =
        firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
    ColliderSlot* s = colliderSlotOf(other, firstIsProbe ? index1 : index0);
    if (s && seen.insert(s).second) out.push_back(s->collider);
    return 0;
  }
};

/// Entry fraction of the segment from + t * (to - from), t in [0, tmax], into the box.
bool segmentEntersBox(const btVector3& from, const btVector3& inv, const btVector3& lo,
                      const btVector3& hi, btScalar tmax) {
  btScalar t0 = 0, t1 = tmax;
  for (int a = 0; a < 3; ++a) {
    btScalar n0 = (lo[a] - from[a]) * inv[a];
    btScalar n1 = (hi[a] - from[a]) * inv[a];
    if (n0 > n1) std::swap(n0, n1);
    t0 = n0 > t0 ? n0 : t0;
    t1 = n1 < t1 ? n1 : t1;
  }
  return t0 <= t1;
}

/// Margin (m) inside a box shape's faces: a segment starting deeper in than this (plus
/// rounding) gets no hit from Bullet's ray test against the box.
constexpr btScalar kBoxShapeSlack = btScalar(0.1);

/// True when Bullet's ray test certainly finds no hit on `object`'s shape: a box the segment
/// starts well inside of. Its convex cast only takes a hit after stepping the ray up to a
/// plane with the whole box behind it, and from inside the box no such plane lies ahead.
/// (A segment passing outside the box is left to Bullet: its cast now and then reports a hit
/// well away from the box, and that hit must stay.)
bool startsInsideBoxShape(const btCollisionObject& object, const btVector3& from, btScalar size) {
  const btCollisionShape* shape = object.getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  const btVector3 a = object.getWorldTransform().invXform(from);
  const btScalar pad = kBoxShapeSlack + btScalar(1e-5) * (size + half.length());
  return std::fabs(a[0]) < half[0] - pad && std::fabs(a[1]) < half[1] - pad &&
         std::fabs(a[2]) < half[2] - pad;
}

/// The point Bullet's ray test casts: a sphere of no radius whose support is its centre,
/// (0, 0, 0) for every finite direction, found here without the sphere's normalizing of the
/// direction (times a margin of 0); anything else still goes through the sphere's own code.
struct RayPointShape : btSphereShape {
  RayPointShape() : btSphereShape(btScalar(0)) { setMargin(0); }
  btVector3 localGetSupportingVertex(const btVector3& v) const override {
    if (std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()))
      return btVector3(0, 0, 0);
    return btSphereShape::localGetSupportingVertex(v);
  }
};
const RayPointShape kRayPoint;

/// What btCollisionWorld::rayTestSingle does for a box shape (the object's own shape): the
/// same convex cast of a point with the same inputs, and the same hit taken from it, without
/// the test's per-call setup (shape, wrapper, two casters) or the sphere's support.
void boxRayTest(const btTransform& fromT, const btTransform& toT, btCollisionObject* object,
                ClosestRay& cb) {
  const auto* box = static_cast<const btConvexShape*>(object->getCollisionShape());
  btConvexCast::CastResult cast;
  cast.m_fraction = cb.m_closestHitFraction;
  btVoronoiSimplexSolver simplex;
  btSubsimplexConvexCast caster(&kRayPoint, box, &simplex);
  const btTransform& pose = object->getWorldTransform();
  if (!caster.calcTimeOfImpact(fromT, toT, pose, pose, cast)) return;
  if (!(cast.m_normal.length2() > btScalar(0.0001))) return;
  if (!(cast.m_fraction < cb.m_closestHitFraction)) return;
  cast.m_normal.normalize();
  btCollisionWorld::LocalRayResult result(object, nullptr, cast.m_normal, cast.m_fraction);
  cb.addSingleResult(result, true);
}

/// Slack (m) around a segment's own box when picking the boxes it may enter (grown with the
/// segment's length and distance from the origin): far more than the rounding of the exact
/// test, which then sees every box it would have passed on its own.
constexpr float kSegmentBoxSlack = 1e-3f;

/// The segment's box (grown by the slack) and the ray's mask, as every block test wants them.
struct RayBoxQuery {
#if defined(__SSE2__)
  __m128 lo[3], hi[3];
  __m128i mask;
#else
  float lo[3], hi[3];
  int mask;
#endif
};

/// Bit i set when the segment's box overlaps lane i of the block and the lane's group is in
/// the ray's mask.
inline unsigned candidateLanes(const RayBoxBlock& b, const RayBoxQuery& q) {
#if defined(__SSE2__)
  __m128 in = _mm_and_ps(_mm_cmple_ps(_mm_load_ps(b.lo[0]), q.hi[0]),
                         _mm_cmpge_ps(_mm_load_ps(b.hi[0]), q.lo[0]));
  for (int a = 1; a < 3; ++a) {
    in = _mm_and_ps(in, _mm_cmple_ps(_mm_load_ps(b.lo[a]), q.hi[a]));
    in = _mm_and_ps(in, _mm_cmpge_ps(_mm_load_ps(b.hi[a]), q.lo[a]));
  }
  const __m128i g =
      _mm_and_si128(_mm_load_si128(reinterpret_cast<const __m128i*>(b.group)), q.mask);
  const __m128 none = _mm_castsi128_ps(_mm_cmpeq_epi32(g, _mm_setzero_si128()));
  return unsigned(_mm_movemask_ps(_mm_andnot_ps(none, in)));
#else
  unsigned bits = 0;
  for (int i = 0; i < 4; ++i) {
    bool in = (b.group[i] & q.mask) != 0;
    for (int a = 0; a < 3; ++a) in = in && b.lo[a][i] <= q.hi[a] && b.hi[a][i] >= q.lo[a];
    bits |= in ? 1u << i : 0u;
  }
  return bits;
#endif
}

/// Blocks whose lanes are gathered into one 64-bit word before any lane is tested.
constexpr size_t kBlocksPerWord = 16;

/// What btCollisionWorld::rayTest does, with the static meshes looked up in the index and
/// the broadphase replaced by a box test over the few other objects.
void indexedRayTest(const RayCache& rays, const btVector3& from, const btVector3& to,
                    ClosestRay& cb) {
  StaticRayIndex::Hit h;
  if (rays.index.raycast(fromBt(from), fromBt(to), cb.m_closestHitFraction, h)) {
    ColliderSlot* s = rays.owners[h.owner];
    cb.m_closestHitFraction = h.fraction;
    cb.m_collisionObject = s->object.get();
    cb.slot = s;
    cb.normal = toBt(h.normal);
  }
  if (rays.others.empty()) return;
  const btVector3 d = to - from;
  btScalar size = 0;
  for (int a = 0; a < 3; ++a)
    size = std::max({size, std::fabs(d[a]), std::fabs(from[a]), std::fabs(to[a])});
  const float slack = kSegmentBoxSlack + 1e-5f * float(size);
  RayBoxQuery q;
  for (int a = 0; a < 3; ++a) {
    const float lo = float(std::min(from[a], to[a])) - slack;
    const float hi = float(std::max(from[a], to[a])) + slack;
#if defined(__SSE2__)
    q.lo[a] = _mm_set1_ps(lo);
    q.hi[a] = _mm_set1_ps(hi);
#else
    q.lo[a] = lo;
    q.hi[a] = hi;
#endif
  }
#if defined(__SSE2__)
  q.mask = _mm_set1_epi32(cb.m_collisionFilterMask);
#else
  q.mask = cb.m_collisionFilterMask;
#endif
  // The reciprocal direction, once a box is to be entered.
  btVector3 inv;
  bool haveInv = false;
  const size_t blocks = rays.boxes.size();
  for (size_t first = 0; first < blocks; first += kBlocksPerWord) {
    // Every block's candidates first (one tight loop), then the candidates in lane order:
    // the same objects in the same order as block after block.
    const size_t last = std::min(blocks, first + kBlocksPerWord);
    uint64_t lanes = 0;
    for (size_t block = first; block < last; ++block)
      lanes |= uint64_t(candidateLanes(rays.boxes[block], q)) << (4 * (block - first));
    while (lanes) {
      const size_t i = first * 4 + size_t(std::countr_zero(lanes));
      lanes &= lanes - 1;
      // The caster's own body (a wheel's car always lies across its ray) goes before any
      // arithmetic; needsCollision below would turn it away all the same.
      if (cb.ignore && rays.bodies[i] == cb.ignore) continue;
      btCollisionObject* object = rays.others[i];
      btBroadphaseProxy* proxy = object->getBroadphaseHandle();
      if (!haveInv) {
        for (int a = 0; a < 3; ++a) {
          const btScalar c =
              std::fabs(d[a]) < btScalar(1e-30) ? std::copysign(btScalar(1e-30), d[a]) : d[a];
          inv[a] = btScalar(1) / c;
        }
        haveInv = true;
      }
      if (!segmentEntersBox(from, inv, proxy->m_aabbMin, proxy->m_aabbMax, cb.m_closestHitFraction))
        continue;
      if (!cb.needsCollision(proxy)) continue;
      // A car's feelers start inside each gate it drives through.
      if (startsInsideBoxShape(*object, from, size)) continue;
      const btTransform fromT(btMatrix3x3::getIdentity(), from),
          toT(btMatrix3x3::getIdentity(), to);
      if (object->getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE &&
          !(cb.m_flags & btTriangleRaycastCallback::kF_UseGjkConvexCastRaytest))
        boxRayTest(fromT, toT, object, cb);
      else
        btCollisionWorld::rayTestSingle(fromT, toT, object, object->getCollisionShape(),
                                        object->getWorldTransform(), cb);
      if (cb.m_closestHitFraction == btScalar(0)) return;
    }
  }
}

}  // namespace

void PhysicsWorld::refreshRayCache() const {
  RayCache& rays = native_->rays;
  if (rays.indexStale) {
    rays.index.clear();
    rays.owners.clear();
    std::vector<Vec3> vertices;
    std::vector<uint32_t> indices;
    for (const auto& sp : colliders_) {
      const ColliderSlot& s = *sp;
      if (!inRayIndex(s)) continue;
      const btTransform& pose = s.object->getWorldTransform();
      const std::vector<btScalar>& local = s.shape->vertexData;
      vertices.resize(local.size() / 3);
      for (size_t i = 0; i < vertices.size(); ++i)
        vertices[i] = fromBt(pose * btVector3(local[3 * i], local[3 * i + 1], local[3 * i + 2]));
      indices.assign(s.shape->indexData.begin(), s.shape->indexData.end());
      rays.index.addTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(),
                              uint32_t(rays.owners.size()));
      rays.owners.push_back(sp.get());
    }
    rays.index.build();
    rays.indexStale = false;
    rays.othersStale = true;
  }
  if (rays.othersStale) {
    rays.others.clear();
    const btCollisionObjectArray& all = native_->world.getCollisionObjectArray();
    for (int i = 0; i < all.size(); ++i) {
      btCollisionObject* object = all[i];
      const auto kind = NativeKind(object->getUserIndex());
      if (kind == NativeKind::Character) continue;  // queries never see characters
      if (kind == NativeKind::Collider &&
          inRayIndex(*static_cast<const ColliderSlot*>(object->getUserPointer())))
        continue;
      rays.others.push_back(object);
    }
    // Which body an object belongs to changes only with the objects themselves.
    rays.bodies.resize(rays.others.size());
    for (size_t i = 0; i < rays.others.size(); ++i) {
      const BodySlot* owner = ownerBodyOf(rays.others[i]);
      rays.bodies[i] = owner ? owner->component : nullptr;
    }
    rays.othersStale = false;
    rays.boxesStale = true;
  }
  if (rays.boxesStale) {
    rays.boxes.assign((rays.others.size() + 3) / 4, RayBoxBlock{});
    for (size_t i = 0; i < rays.boxes.size() * 4; ++i) {
      RayBoxBlock& b = rays.boxes[i / 4];
      const size_t lane = i % 4;
      const btBroadphaseProxy* proxy =
          i < rays.others.size() ? rays.others[i]->getBroadphaseHandle() : nullptr;
      for (int a = 0; a < 3; ++a) {
        b.lo[a][lane] = proxy ? float(proxy->m_aabbMin[a]) : INFINITY;
        b.hi[a][lane] = proxy ? float(proxy->m_aabbMax[a]) : -INFINITY;
      }
      b.group[lane] = proxy ? proxy->m_collisionFilterGroup : 0;
    }
    rays.boxesStale = false;
  }
}

bool PhysicsWorld::raycast(const Vec3& origin, const Vec3& direction, float maxDistance,
                           RaycastHit& hit, const RigidBody* ignoreBody, bool hitTriggers) const {
  if (dirty_) flush();
  const float len = direction.length();
  if (!(len > 1e-12f) || !(maxDistance > 0)) return false;
  const float reach = std::min(maxDistance, kMaxQueryDistance);
  const btVector3 from = toBt(origin);
  const btVector3 to = toBt(origin + direction * (reach / len));
  ClosestRay cb(ignoreBody, hitTriggers);
  if (settings_.rayIndex) {
    refreshRayCache();
    indexedRayTest(native_->rays, from, to, cb);
  } else {
    native_->world.rayTest(from, to, cb);
  }
  if (!cb.slot) return false;
  hit.collider = cb.slot->collider;
  hit.rigidbody = cb.slot->body ? cb.slot->body->component : nullptr;
  hit.distance = float(cb.m_closestHitFraction) * reach;
  hit.point = fromBt(from.lerp(to, cb.m_closestHitFraction));
  // A normal of length exactly 1 (most of the index's) would only be multiplied by 1.
  hit.normal = fromBt(cb.normal.length2() == btScalar(1) ? cb.normal : cb.normal.safeNormalize());
  return true;
}

bool PhysicsWorld::sphereCast(const Vec3& origin, float radius, const Vec3& direction,
                              float maxDistance, RaycastHit& hit, const RigidBody* ignoreBody,
                              bool hitTriggers) const {
  flush();
  const float len = direction.length();
  if (!(len > 1e-12f) || !(maxDistance > 0) || !(radius > 0)) return false;
  const float reach = std::min(maxDistance, kMaxQueryDistance);
  btSphereShape sphere(radius);
  const btTransform from(btQuaternion::getIdentity(), toBt(origin));
  const btTransform to(btQuaternion::getIdentity(), toBt(origin + direction * (reach / len)));
  ClosestSweep cb(ignoreBody, hitTriggers);
  native_->world.convexSweepTest(&sphere, from, to, cb, 0);
  if (!cb.slot) return false;
  hit.collider = cb.slot->collider;
  hit.rigidbody = cb.slot->body ? cb.slot->body->component : nullptr;
  hit.distance = float(cb.m_closestHitFraction) * reach;
  hit.point = fromBt(cb.point);
  hit.normal = fromBt(cb.normal.safeNormalize());
  return true;
}

std::vector<Collider*> PhysicsWorld::overlapSphere(const Vec3& center, float radius,
                                                   bool includeTriggers) const {
  flush();
  std::vector<Collider*> out;
  if (!(radius > 0)) return out;
  btSphereShape sphere(radius);
  btCollisionObject probe;
  probe.setCollisionShape(&sphere);
  probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(center)));
  OverlapCollector cb(&probe, out, includeTriggers);
  native_->world.contactTest(&probe, cb);
  return out;
}

int PhysicsWorld::applyExplosion(float force, const Vec3& center, float radius,
                                 float upwardsModifier, ForceMode mode) {
  std::vector<RigidBody*> pushed;
  for (Collider* c : overlapSphere(center, radius, false)) {
    RigidBody* rb = c->attachedRigidbody();
    if (!rb || rb->isKinematic || !rb->inWorld()) continue;
    if (std::find(pushed.begin(), pushed.end(), rb) != pushed.end()) continue;
    pushed.push_back(rb);
    rb->addExplosionForce(force, center, radius, upwardsModifier, mode);
  }
  return int(pushed.size());
}

Bounds PhysicsWorld::colliderBounds(const Collider& collider) const {
  flush();
  const ColliderSlot* s = collider.slot_;
  const Vec3 p = collider.gameObject().transform().position();
  if (!s || !s->shape || s->role == ColliderRole::None) return {p, p};
  btTransform pose;
  if (s->role == ColliderRole::Part) {
    const BodySlot& b = *s->body;
    pose = b.body->getCenterOfMassTransform() * b.compound->getChildTransform(s->childIndex);
  } else {
    pose = s->object->getWorldTransform();
  }
  btVector3 lo, hi;
  s->shape->shape->getAabb(pose, lo, hi);
  return {fromBt(lo), fromBt(hi)};
}

}  // namespace racer
