#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace racer {

ContactTracker::Pair ContactTracker::makePair(const ColliderSlot& a, const ColliderSlot& b,
                                              bool& swapped) {
  swapped = b.serial < a.serial;
  const ColliderSlot& first = swapped ? b : a;
  const ColliderSlot& second = swapped ? a : b;
  Pair p;
  p.key = (uint64_t(first.serial) << 32) | second.serial;
  p.a = first.handle;
  p.b = second.handle;
  p.serialA = first.serial;
  p.serialB = second.serial;
  return p;
}

void ContactTracker::beginStep() {
  curTriggers_.clear();
  curTriggerKeys_.clear();
  sweeps_.clear();
  sweepKeys_.clear();
  touches_.clear();
  touchIndex_.clear();
}

void ContactTracker::addTriggerOverlap(const ColliderSlot& a, const ColliderSlot& b) {
  bool swapped = false;
  Pair p = makePair(a, b, swapped);
  if (curTriggerKeys_.insert(p.key).second) curTriggers_.push_back(p);
}

bool ContactTracker::triggerPairKnown(const ColliderSlot& a, const ColliderSlot& b) const {
  bool swapped = false;
  const uint64_t key = makePair(a, b, swapped).key;
  return prevTriggerKeys_.count(key) > 0 || curTriggerKeys_.count(key) > 0;
}

void ContactTracker::addTriggerSweep(const ColliderSlot& a, const ColliderSlot& b) {
  bool swapped = false;
  Pair p = makePair(a, b, swapped);
  if (sweepKeys_.insert(p.key).second) sweeps_.push_back(p);
}

void ContactTracker::addContact(const ColliderSlot& a, const ColliderSlot& b, ContactPoint point,
                                const Vec3& relativeVelocity) {
  bool swapped = false;
  Pair p = makePair(a, b, swapped);
  if (swapped) point.normal = -point.normal;
  auto [it, inserted] = touchIndex_.try_emplace(p.key, touches_.size());
  if (inserted) {
    Touch t;
    t.pair = p;
    t.relativeVelocity = swapped ? -relativeVelocity : relativeVelocity;
    touches_.push_back(t);
  }
  Touch& t = touches_[it->second];
  if (t.count < kMaxContacts) t.contacts[t.count++] = point;
}

void ContactTracker::finishStep(StepEvents& out) {
  auto event = [&](PhysicsEvent::Type type, const Pair& p) {
    PhysicsEvent e;
    e.type = type;
    e.a = p.a;
    e.b = p.b;
    out.events.push_back(e);
  };
  // Triggers: new overlaps enter, lost ones exit, and a collider that crossed a trigger
  // within one step (touching it neither before nor after) enters and exits at once.
  for (const Pair& p : curTriggers_)
    if (!prevTriggerKeys_.count(p.key)) event(PhysicsEvent::Type::TriggerEnter, p);
  for (const Pair& p : sweeps_) {
    if (prevTriggerKeys_.count(p.key) || curTriggerKeys_.count(p.key)) continue;
    event(PhysicsEvent::Type::TriggerEnter, p);
    event(PhysicsEvent::Type::TriggerExit, p);
  }
  for (const Pair& p : prevTriggers_)
    if (!curTriggerKeys_.count(p.key)) event(PhysicsEvent::Type::TriggerExit, p);

  // Collisions: enter on the first step of touching, stay on the following ones.
  prevCollisions_.clear();
  std::unordered_set<uint64_t>& nowKeys = scratchKeys_;
  nowKeys.clear();
  for (const Touch& t : touches_) {
    PhysicsEvent e;
    e.type = prevCollisionKeys_.count(t.pair.key) ? PhysicsEvent::Type::CollisionStay
                                                  : PhysicsEvent::Type::CollisionEnter;
    e.a = t.pair.a;
    e.b = t.pair.b;
    e.relativeVelocity = t.relativeVelocity;
    e.contactsBegin = uint32_t(out.contacts.size());
    e.contactsCount = t.count;
    out.contacts.insert(out.contacts.end(), t.contacts.begin(), t.contacts.begin() + t.count);
    out.events.push_back(e);
    prevCollisions_.push_back(t.pair);
    nowKeys.insert(t.pair.key);
  }
  prevCollisionKeys_.swap(nowKeys);
  prevTriggers_.swap(curTriggers_);
  prevTriggerKeys_.swap(curTriggerKeys_);
}

void ContactTracker::forget(const ColliderSlot& slot, bool informPartners, StepEvents& owed) {
  auto involves = [&](const Pair& p) {
    return p.serialA == slot.serial || p.serialB == slot.serial;
  };
  for (const Pair& p : prevTriggers_) {
    if (!involves(p)) continue;
    prevTriggerKeys_.erase(p.key);
    if (informPartners) {
      PhysicsEvent e;
      e.type = PhysicsEvent::Type::TriggerExit;
      e.a = p.a;
      e.b = p.b;
      owed.events.push_back(e);
    }
  }
  std::erase_if(prevTriggers_, involves);
  for (const Pair& p : prevCollisions_)
    if (involves(p)) prevCollisionKeys_.erase(p.key);
  std::erase_if(prevCollisions_, involves);
}

void ContactTracker::clear() {
  beginStep();
  prevTriggers_.clear();
  prevCollisions_.clear();
  prevTriggerKeys_.clear();
  prevCollisionKeys_.clear();
}

}  // namespace racer
