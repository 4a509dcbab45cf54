// PhysicsWorld: trigger and collision events of a step, and their delivery.
#include <algorithm>
#include <bit>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/collider.h"
#include "platform/physics/physics_internal.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {

/// A contact point counts as touching when the surfaces are this close (m), or when the
/// solver pushed on it during the step.
constexpr btScalar kTouchDistance = btScalar(0.005);

/// Overlaps of one trigger with everything it may report.
struct TriggerOverlapCallback : btCollisionWorld::ContactResultCallback {
  const ColliderSlot& trigger;
  ContactTracker& tracker;
  TriggerOverlapCallback(const ColliderSlot& t, ContactTracker& tr) : trigger(t), tracker(tr) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask =
        groups::kBody | groups::kKinematic | groups::kTrigger | (t.body ? groups::kStatic : 0);
  }
  btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                           const btCollisionObjectWrapper* w1, int, int index1) override {
    if (cp.getDistance() > 0) return 0;
    const bool firstIsTrigger = w0->getCollisionObject() == trigger.object.get();
    const btCollisionObject* other =
        firstIsTrigger ? w1->getCollisionObject() : w0->getCollisionObject();
    const int index = firstIsTrigger ? index1 : index0;
    ColliderSlot* o = colliderSlotOf(other, index);
    if (!o || o == &trigger) return 0;
    if (trigger.body && ownerBodyOf(other) == trigger.body) return 0;             // its own body
    if (o->role == ColliderRole::Trigger && !o->body && !trigger.body) return 0;  // both static
    tracker.addTriggerOverlap(trigger, *o);
    return 0;
  }
};

/// Every trigger a fast collider passes through during the step.
struct TriggerSweepCallback : btCollisionWorld::ConvexResultCallback {
  const ColliderSlot& part;
  ContactTracker& tracker;
  TriggerSweepCallback(const ColliderSlot& p, ContactTracker& tr) : part(p), tracker(tr) {
    m_collisionFilterGroup = groups::kQuery;
    m_collisionFilterMask = groups::kTrigger;
  }
  btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool) override {
    ColliderSlot* trig = colliderSlotOf(r.m_hitCollisionObject, -1);
    if (trig && trig->body != part.body) tracker.addTriggerSweep(*trig, part);
    return m_closestHitFraction;  // keep looking: we want all of them
  }
};

/// Room (m) left around boxes before a trigger test is skipped: well beyond the distance
/// at which Bullet's contact and cast algorithms still count a touch.
constexpr btScalar kTriggerBoxSlack = btScalar(0.1);

inline bool boxesOverlap(const btVector3& loA, const btVector3& hiA, const btVector3& loB,
                         const btVector3& hiB, btScalar slack) {
  return loA.x() <= hiB.x() + slack && hiA.x() + slack >= loB.x() && loA.y() <= hiB.y() + slack &&
         hiA.y() + slack >= loB.y() && loA.z() <= hiB.z() + slack && hiA.z() + slack >= loB.z();
}

/// True when the world box lo..hi is certainly clear of a box trigger (such as a gate standing
/// across the road at an angle, whose broadphase box is far bigger than it is): apart along
/// one of the trigger box's own axes. False for other shapes.
bool clearOfTriggerBox(const btBroadphaseProxy& proxy, const btVector3& lo, const btVector3& hi,
                       btScalar slack) {
  const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
  const btCollisionShape* shape = object->getCollisionShape();
  if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
  const btVector3 half = static_cast<const btBoxShape*>(shape)->getHalfExtentsWithMargin();
  const btTransform& pose = object->getWorldTransform();
  const btVector3 centre = (lo + hi) * btScalar(0.5);
  const btVector3 extent = (hi - lo) * btScalar(0.5);
  const btVector3 offset = centre - pose.getOrigin();
  for (int a = 0; a < 3; ++a) {
    const btVector3 axis = pose.getBasis().getColumn(a);
    const btScalar reach = half[a] + extent.dot(axis.absolute()) + slack;
    if (btFabs(offset.dot(axis)) > reach) return true;
  }
  return false;
}

/// Copies the proxies' broadphase boxes into blocks of four.
void fillBoxBlocks(std::vector<EventBoxBlock>& blocks,
                   const std::vector<const btBroadphaseProxy*>& proxies) {
  blocks.resize((proxies.size() + 3) / 4);
  const float none = std::numeric_limits<float>::quiet_NaN();
  for (EventBoxBlock& b : blocks)
    for (int a = 0; a < 3; ++a)
      for (int l = 0; l < 4; ++l) b.lo[a][l] = b.hi[a][l] = none;
  for (size_t i = 0; i < proxies.size(); ++i) {
    EventBoxBlock& b = blocks[i / 4];
    for (int a = 0; a < 3; ++a) {
      b.lo[a][i % 4] = proxies[i]->m_aabbMin[a];
      b.hi[a][i % 4] = proxies[i]->m_aabbMax[a];
    }
  }
}

/// Lanes (bit l for lane l) of `block` whose boxes pass boxesOverlap(a, lane) when `blockFirst`,
/// boxesOverlap(lane, a) otherwise; the same sums and comparisons, four at a time.
unsigned overlapLanes(const EventBoxBlock& block, const btVector3& lo, const btVector3& hi,
                      btScalar slack, bool blockFirst) {
#if defined(__SSE2__)
  const __m128 s = _mm_set1_ps(slack);
  __m128 all = _mm_castsi128_ps(_mm_set1_epi32(-1));
  for (int a = 0; a < 3; ++a) {
    const __m128 bLo = _mm_load_ps(block.lo[a]);
    const __m128 bHi = _mm_load_ps(block.hi[a]);
    const __m128 oLo = _mm_set1_ps(lo[a]);
    const __m128 oHi = _mm_set1_ps(hi[a]);
    // first.lo <= second.hi + slack && first.hi + slack >= second.lo
    const __m128 ok = blockFirst ? _mm_and_ps(_mm_cmple_ps(bLo, _mm_add_ps(oHi, s)),
                                              _mm_cmpge_ps(_mm_add_ps(bHi, s), oLo))
                                 : _mm_and_ps(_mm_cmple_ps(oLo, _mm_add_ps(bHi, s)),
                                              _mm_cmpge_ps(_mm_add_ps(oHi, s), bLo));
    all = _mm_and_ps(all, ok);
  }
  return unsigned(_mm_movemask_ps(all));
#else
  unsigned lanes = 0;
  for (int l = 0; l < 4; ++l) {
    const btVector3 bLo(block.lo[0][l], block.lo[1][l], block.lo[2][l]);
    const btVector3 bHi(block.hi[0][l], block.hi[1][l], block.hi[2][l]);
    if (blockFirst ? boxesOverlap(bLo, bHi, lo, hi, slack) : boxesOverlap(lo, hi, bLo, bHi, slack))
      lanes |= 1u << l;
  }
  return lanes;
#endif
}

Vec3 pointVelocityBefore(const ColliderSlot& s, const btVector3& p) {
  if (s.role != ColliderRole::Part || !s.body) return {};
  const BodySlot& b = *s.body;
  return fromBt(b.v0 + b.w0.cross(p - b.com0));
}

}  // namespace

void PhysicsWorld::collectEvents(float /*dt*/, StepEvents& events) {
  ContactTracker& tracker = native_->tracker;
  btDiscreteDynamicsWorld& w = native_->world;
  tracker.beginStep();

  // What can overlap a trigger that rides on no body: bodies and the triggers riding on them.
  // A trigger whose box is clear of all of them (the usual case) skips Bullet's contact test:
  // every shape lies inside its broadphase box, so nothing could be reported.
  std::vector<const btBroadphaseProxy*>& movers = native_->triggerMovers;
  std::vector<const btBroadphaseProxy*>& triggers = native_->triggerProxies;
  movers.clear();
  triggers.clear();
  for (auto& bp : bodies_)
    if (bp->inWorld && bp->body->getBroadphaseHandle())
      movers.push_back(bp->body->getBroadphaseHandle());
  for (auto& sp : colliders_) {
    const ColliderSlot& s = *sp;
    if (s.role != ColliderRole::Trigger || !s.object || !s.object->getBroadphaseHandle()) continue;
    triggers.push_back(s.object->getBroadphaseHandle());
    if (s.body) movers.push_back(s.object->getBroadphaseHandle());
  }
  // The boxes go into blocks of four, each block tested against a box at once.
  fillBoxBlocks(native_->moverBoxes, movers);
  fillBoxBlocks(native_->triggerBoxes, triggers);
  const std::vector<EventBoxBlock>& moverBoxes = native_->moverBoxes;
  const std::vector<EventBoxBlock>& triggerBoxes = native_->triggerBoxes;
  for (auto& sp : colliders_) {
    ColliderSlot& s = *sp;
    if (s.role != ColliderRole::Trigger || !s.object) continue;
    TriggerOverlapCallback cb(s, tracker);
    if (!s.body) {
      const btBroadphaseProxy* own = s.object->getBroadphaseHandle();
      const btBroadphaseProxy* near = nullptr;
      int nearCount = 0;
      // The movers in order; the first two that may touch the trigger.
      for (size_t k = 0; k < moverBoxes.size() && nearCount < 2; ++k) {
        unsigned lanes =
            overlapLanes(moverBoxes[k], own->m_aabbMin, own->m_aabbMax, kTriggerBoxSlack, false);
        while (lanes != 0) {
          const btBroadphaseProxy* m = movers[k * 4 + size_t(std::countr_zero(lanes))];
          lanes &= lanes - 1;
          if (m == own || clearOfTriggerBox(*own, m->m_aabbMin, m->m_aabbMax, kTriggerBoxSlack))
            continue;
          near = m;
          if (++nearCount > 1) break;
        }
      }
      if (nearCount == 0) continue;
      if (nearCount == 1) {
        // The one candidate straight to the narrow phase, as contactTest would pass it.
        if (cb.needsCollision(const_cast<btBroadphaseProxy*>(near)))
          w.contactPairTest(s.object.get(), static_cast<btCollisionObject*>(near->m_clientObject),
                            cb);
        continue;
      }
    }
    w.contactTest(s.object.get(), cb);
  }
  const bool anyTrigger = !triggers.empty();

  // A body that moved further than its own thickness may have jumped over a thin trigger:
  // sweep its convex parts along the step's motion.
  if (anyTrigger) {
    for (auto& bp : bodies_) {
      BodySlot& b = *bp;
      if (!b.inWorld || !b.body->isActive()) continue;
      const btTransform pose1 = b.body->getCenterOfMassTransform();
      if ((pose1.getOrigin() - b.pose0.getOrigin()).length() <= b.minExtent) continue;
      for (int i = 0; i < b.compound->getNumChildShapes(); ++i) {
        const btCollisionShape* shape = b.compound->getChildShape(i);
        if (!shape->isConvex() || size_t(i) >= b.parts.size() || !b.parts[size_t(i)]) continue;
        const btTransform& child = b.compound->getChildTransform(i);
        const btTransform to = pose1 * child;
        const btTransform from(to.getBasis(), (b.pose0 * child).getOrigin());
        // The part's swept box: with no trigger near it there is nothing to sweep against.
        btVector3 lo, hi, lo1, hi1;
        shape->getAabb(from, lo, hi);
        shape->getAabb(to, lo1, hi1);
        lo.setMin(lo1);
        hi.setMax(hi1);
        const btBroadphaseProxy* near = nullptr;
        int nearCount = 0;
        for (size_t k = 0; k < triggerBoxes.size() && nearCount < 2; ++k) {
          unsigned lanes = overlapLanes(triggerBoxes[k], lo, hi, kTriggerBoxSlack, true);
          while (lanes != 0) {
            const btBroadphaseProxy* t = triggers[k * 4 + size_t(std::countr_zero(lanes))];
            lanes &= lanes - 1;
            if (clearOfTriggerBox(*t, lo, hi, kTriggerBoxSlack)) continue;
            near = t;
            if (++nearCount > 1) break;
          }
        }
        if (nearCount == 0) continue;
        const auto* cast = static_cast<const btConvexShape*>(shape);
        TriggerSweepCallback cb(*b.parts[size_t(i)], tracker);
        if (nearCount == 1) {
          // One gate in reach: cast against it alone, as convexSweepTest would. A part that
          // touched it before or touches it now gets no event from a sweep: no cast then.
          auto* gate = static_cast<btCollisionObject*>(near->m_clientObject);
          const ColliderSlot* gateSlot = colliderSlotOf(gate, -1);
          if (gateSlot && tracker.triggerPairKnown(*gateSlot, *b.parts[size_t(i)])) continue;
          if (cb.needsCollision(const_cast<btBroadphaseProxy*>(near)))
            btCollisionWorld::objectQuerySingle(cast, from, to, gate, gate->getCollisionShape(),
                                                gate->getWorldTransform(), cb, 0);
          continue;
        }
        w.convexSweepTest(cast, from, to, cb, 0);
      }
    }
  }

  // Solid contacts: the manifolds the solver just worked on.
  btDispatcher& dispatcher = *w.getDispatcher();
  const int manifolds = dispatcher.getNumManifolds();
  for (int m = 0; m < manifolds; ++m) {
    const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
    const int n = manifold->getNumContacts();
    if (n == 0) continue;
    const btCollisionObject* o0 = manifold->getBody0();
    const btCollisionObject* o1 = manifold->getBody1();
    for (int j = 0; j < n; ++j) {
      const btManifoldPoint& pt = manifold->getContactPoint(j);
      if (pt.getDistance() > kTouchDistance && pt.getAppliedImpulse() <= 0) continue;
      ColliderSlot* a = colliderSlotOf(o0, pt.m_index0);
      ColliderSlot* b = colliderSlotOf(o1, pt.m_index1);
      if (!a || !b) continue;
      const btVector3 p = (pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * btScalar(0.5);
      ContactPoint cp;
      cp.point = fromBt(p);
      cp.normal = fromBt(pt.m_normalWorldOnB);
      cp.separation = float(pt.getDistance());
      tracker.addContact(*a, *b, cp, pointVelocityBefore(*b, p) - pointVelocityBefore(*a, p));
    }
  }
  tracker.finishStep(events);
}

namespace {

template <class F>
void forBehaviours(Scene& scene, GameObject& object, const char* what, F&& fn) {
  // Callbacks may add components: index, never iterate.
  for (size_t i = 0; i < object.components().size(); ++i) {
    Component* c = object.components()[i].get();
    if (!c->isBehaviour() || c->destroyRequested()) continue;
    auto& b = static_cast<Behaviour&>(*c);
    if (!b.isActiveAndEnabled()) continue;
    scene.safeCall(b, what, [&] { fn(b); });
  }
}

/// Calls `fn` on the behaviours of `self`'s object and, when its body sits on an ancestor,
/// on the body's object too.
template <class F>
void deliver(Scene& scene, Collider& self, const char* what, F&& fn) {
  GameObject& object = self.gameObject();
  forBehaviours(scene, object, what, fn);
  RigidBody* rb = self.attachedRigidbody();
  if (rb && &rb->gameObject() != &object) forBehaviours(scene, rb->gameObject(), what, fn);
}

Collider* resolveCollider(Handle h) {
  return static_cast<Collider*>(ObjectTable::resolve(h));
}

}  // namespace

void PhysicsWorld::dispatch(const StepEvents& events) {
  // The tracker's Collision keeps its contact list's room from step to step; a dispatch from
  // inside a callback (which steps the world again) uses one of its own.
  struct Lent {
    ContactTracker& tracker;
    Collision* collision;
    ~Lent() {
      if (!collision) return;
      collision->collider = nullptr;
      collision->rigidbody = nullptr;
      tracker.returnCollision();
    }
  } lent{native_->tracker, native_->tracker.borrowCollision()};
  Collision own;
  Collision& collision = lent.collision ? *lent.collision : own;
  for (const PhysicsEvent& e : events.events) {
    Collider* a = resolveCollider(e.a);
    Collider* b = resolveCollider(e.b);
    if (!a || !b) continue;
    switch (e.type) {
      case PhysicsEvent::Type::TriggerEnter:
        deliver(scene_, *a, "onTriggerEnter", [&](Behaviour& h) { h.onTriggerEnter(*b); });
        if ((a = resolveCollider(e.a)) && (b = resolveCollider(e.b)))
          deliver(scene_, *b, "onTriggerEnter", [&](Behaviour& h) { h.onTriggerEnter(*a); });
        break;
      case PhysicsEvent::Type::TriggerExit:
        deliver(scene_, *a, "onTriggerExit", [&](Behaviour& h) { h.onTriggerExit(*b); });
        if ((a = resolveCollider(e.a)) && (b = resolveCollider(e.b)))
          deliver(scene_, *b, "onTriggerExit", [&](Behaviour& h) { h.onTriggerExit(*a); });
        break;
      case PhysicsEvent::Type::CollisionEnter:
      case PhysicsEvent::Type::CollisionStay: {
        const bool enter = e.type == PhysicsEvent::Type::CollisionEnter;
        const char* what = enter ? "onCollisionEnter" : "onCollisionStay";
        auto call = [&](Behaviour& h) {
          if (enter)
            h.onCollisionEnter(collision);
          else
            h.onCollisionStay(collision);
        };
        const auto first = events.contacts.begin() + e.contactsBegin;
        // As seen from a.
        collision.collider = b;
        collision.rigidbody = b->attachedRigidbody();
        collision.relativeVelocity = e.relativeVelocity;
        collision.contacts.assign(first, first + e.contactsCount);
        deliver(scene_, *a, what, call);
        // As seen from b.
        if (!(a = resolveCollider(e.a)) || !(b = resolveCollider(e.b))) break;
        collision.collider = a;
        collision.rigidbody = a->attachedRigidbody();
        collision.relativeVelocity = -e.relativeVelocity;
        collision.contacts.assign(first, first + e.contactsCount);
        for (ContactPoint& cp : collision.contacts) cp.normal = -cp.normal;
        deliver(scene_, *b, what, call);
        break;
      }
    }
  }
}

}  // namespace racer
