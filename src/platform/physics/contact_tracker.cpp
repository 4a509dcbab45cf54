/*
 * Turns the touches of one physics step into events by comparing them with those of the step
 * before. A step runs as beginStep, then the add calls in any order, then finishStep, which emits
 * the events and swaps the current trigger data into the previous slots. Vectors hold the pairs in
 * first-seen order and decide the event order; the KeyIndex beside each one answers membership and
 * filters duplicates. Both rely on makePair giving a pair the same key whichever collider is named
 * first.
 */
#include "platform/physics/contact_tracker.h"

#include <algorithm>

#include "platform/physics/physics_internal.h"

namespace racer {

// Folds the high bits down, multiplies to spread them and keeps the upper half. The mask replaces
// a modulo, which needs a non-empty table whose size is a power of two.
size_t ContactTracker::KeyIndex::home(uint64_t key) const {
  key ^= key >> 31;
  key *= 0x9e3779b97f4a7c15ull;
  return size_t(key >> 32) & (slots_.size() - 1);
}

void ContactTracker::KeyIndex::grow() {
  std::vector<Slot> old;
  old.swap(slots_);
  slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{0, 0, 0});
  // The new slots carry stamp 0 and the counter restarts at 1, so they read as free; the old stamp
  // must be saved first to tell live entries from stale ones.
  const uint32_t oldStamp = stamp_;
  stamp_ = 1;
  size_ = 0;
  for (const Slot& s : old)
    if (s.stamp == oldStamp) insert(s.key, s.value);
}

std::pair<uint32_t, bool> ContactTracker::KeyIndex::insert(uint64_t key, uint32_t value) {
  // Runs before probing, so an empty table gets its first 64 slots and the 33rd key doubles them
  // (33 * 2 > 64). Staying at most half full guarantees the free slot that ends the probe loops
  // here and in contains.
  if ((size_ + 1) * 2 > slots_.size()) grow();
  const size_t mask = slots_.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    Slot& s = slots_[i];
    if (s.stamp != stamp_) {
      s = Slot{key, value, stamp_};
      ++size_;
      return {value, true};
    }
    // A known key keeps its first value; addContact depends on this to find the touch it already
    // started.
    if (s.key == key) return {s.value, false};
  }
}

bool ContactTracker::KeyIndex::contains(uint64_t key) const {
  // Also covers a table without slots, where the mask would wrap around and the probe would read
  // out of bounds.
  if (size_ == 0) return false;
  const size_t mask = slots_.size() - 1;
  for (size_t i = home(key);; i = (i + 1) & mask) {
    const Slot& s = slots_[i];
    if (s.stamp != stamp_) return false;
    if (s.key == key) return true;
  }
}

void ContactTracker::KeyIndex::clear() {
  if (size_ == 0) return;
  size_ = 0;
  // Raising the stamp frees every slot without writing to the table. Stamp 0 is reserved for free
  // slots, hence the restart at 1.
  if (++stamp_ == 0) {  // after 2^32 clears: make every slot free again
    for (Slot& s : slots_) s.stamp = 0;
    stamp_ = 1;
  }
}

ContactTracker::Pair ContactTracker::makePair(const ColliderSlot& a, const ColliderSlot& b,
                                              bool& swapped) {
  // The lower serial goes first: serials (7, 3) and (3, 7) both give the key 3 << 32 | 7. Callers
  // with directional data must flip it when swapped is set.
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

// Must run before new touches are added: after finishStep the current trigger lists hold
// swapped-out pairs from an older step. The previous-step data stays, since finishStep compares
// against it.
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
  return prevTriggerKeys_.contains(key) || curTriggerKeys_.contains(key);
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
  // Offers the index a new touch would get. With three touches stored, a new pair receives 3 and
  // is appended there, while a known pair gets its earlier index back.
  const auto [index, inserted] = touchIndex_.insert(p.key, uint32_t(touches_.size()));
  if (inserted) {
    Touch t;
    t.pair = p;
    t.relativeVelocity = swapped ? -relativeVelocity : relativeVelocity;
    touches_.push_back(t);
  }
  Touch& t = touches_[index];
  // Points beyond the fourth are dropped, and the relative velocity stays that of the pair's first
  // point.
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
    if (!prevTriggerKeys_.contains(p.key)) event(PhysicsEvent::Type::TriggerEnter, p);
  for (const Pair& p : sweeps_) {
    // Tested again here because an overlap may have been added after the sweep was recorded.
    if (prevTriggerKeys_.contains(p.key) || curTriggerKeys_.contains(p.key)) continue;
    event(PhysicsEvent::Type::TriggerEnter, p);
    event(PhysicsEvent::Type::TriggerExit, p);
  }
  for (const Pair& p : prevTriggers_)
    if (!curTriggerKeys_.contains(p.key)) event(PhysicsEvent::Type::TriggerExit, p);

  // Collisions: enter on the first step of touching, stay on the following ones.
  prevCollisions_.clear();
  // This step's keys are built in a second table because the loop still reads the previous ones;
  // the swap afterwards lets both keep their storage.
  KeyIndex& nowKeys = scratchKeys_;
  nowKeys.clear();
  for (const Touch& t : touches_) {
    PhysicsEvent e;
    e.type = prevCollisionKeys_.contains(t.pair.key) ? PhysicsEvent::Type::CollisionStay
                                                     : PhysicsEvent::Type::CollisionEnter;
    e.a = t.pair.a;
    e.b = t.pair.b;
    e.relativeVelocity = t.relativeVelocity;
    // Stored as an index because the contact list may reallocate as it grows, and it may already
    // hold entries: with 5 present, two new contacts occupy 5 and 6.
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
  // Exits are copied out before the erasures below remove their pairs. Lost collision pairs
  // produce no event.
  if (informPartners) {
    for (const Pair& p : prevTriggers_) {
      if (!involves(p)) continue;
      PhysicsEvent e;
      e.type = PhysicsEvent::Type::TriggerExit;
      e.a = p.a;
      e.b = p.b;
      owed.events.push_back(e);
    }
  }
  // The key indexes cannot drop single keys: they are refilled from what is left.
  if (std::erase_if(prevTriggers_, involves) > 0) {
    prevTriggerKeys_.clear();
    for (const Pair& p : prevTriggers_) prevTriggerKeys_.insert(p.key);
  }
  if (std::erase_if(prevCollisions_, involves) > 0) {
    prevCollisionKeys_.clear();
    for (const Pair& p : prevCollisions_) prevCollisionKeys_.insert(p.key);
  }
}

void ContactTracker::clear() {
  beginStep();
  prevTriggers_.clear();
  prevCollisions_.clear();
  prevTriggerKeys_.clear();
  prevCollisionKeys_.clear();
}

}  // namespace racer
