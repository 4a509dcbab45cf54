#pragma once
// ContactTracker: remembers which collider pairs touched in the previous step
// and turns this step's touches into enter / stay / exit events. Pairs are
// kept in the order they were first seen, so events come out in the same order
// on every run. Internal to the physics layer.
#include <array>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/handle.h"
#include "platform/physics/collision.h"

namespace racer {

struct ColliderSlot;

struct PhysicsEvent {
  enum class Type { TriggerEnter, TriggerExit, CollisionEnter, CollisionStay };
  Type type = Type::TriggerEnter;
  Handle a, b;  ///< the two colliders
  // Collisions only, as seen from `a`:
  Vec3 relativeVelocity;  ///< b's velocity minus a's at the first contact (m/s)
  uint32_t contactsBegin = 0, contactsCount = 0;  ///< range in StepEvents::contacts
};

struct StepEvents {
  std::vector<PhysicsEvent> events;
  std::vector<ContactPoint> contacts;  ///< normals point from b towards a
  void clear() {
    events.clear();
    contacts.clear();
  }
};

class ContactTracker {
 public:
  static constexpr size_t kMaxContacts = 4;  ///< contact points kept per pair and step

  /// Starts collecting the touches of a new step.
  void beginStep();
  /// Trigger `a` or `b` overlaps the other at the end of this step.
  void addTriggerOverlap(const ColliderSlot& a, const ColliderSlot& b);
  /// The pair overlapped at the end of the previous step or has overlapped in this one (a
  /// sweep through it would add no event).
  bool triggerPairKnown(const ColliderSlot& a, const ColliderSlot& b) const;
  /// A fast collider swept through a trigger during this step.
  void addTriggerSweep(const ColliderSlot& a, const ColliderSlot& b);
  /// A touching contact point between two solid colliders. `point.normal` points from b
  /// towards a; `relativeVelocity` is b's velocity minus a's at the point.
  void addContact(const ColliderSlot& a, const ColliderSlot& b, ContactPoint point,
                  const Vec3& relativeVelocity);
  /// Appends this step's events (and makes this step's touches the previous ones).
  void finishStep(StepEvents& out);
  /// Drops every pair with `slot`. With `informPartners`, trigger pairs owe an exit, which is
  /// appended to `owed`.
  void forget(const ColliderSlot& slot, bool informPartners, StepEvents& owed);
  void clear();

  size_t triggerPairCount() const { return prevTriggers_.size(); }
  size_t collisionPairCount() const { return prevCollisions_.size(); }

 private:
  struct Pair {
    uint64_t key = 0;
    Handle a, b;
    uint32_t serialA = 0, serialB = 0;
  };
  struct Touch {
    Pair pair;
    Vec3 relativeVelocity;
    std::array<ContactPoint, kMaxContacts> contacts;
    uint32_t count = 0;
  };
  static Pair makePair(const ColliderSlot& a, const ColliderSlot& b, bool& swapped);

  // Previous step.
  std::vector<Pair> prevTriggers_, prevCollisions_;
  std::unordered_set<uint64_t> prevTriggerKeys_, prevCollisionKeys_;
  // This step.
  std::vector<Pair> curTriggers_, sweeps_;
  std::unordered_set<uint64_t> curTriggerKeys_, sweepKeys_;
  std::vector<Touch> touches_;
  std::unordered_map<uint64_t, size_t> touchIndex_;
  std::unordered_set<uint64_t> scratchKeys_;
};

}  // namespace racer
