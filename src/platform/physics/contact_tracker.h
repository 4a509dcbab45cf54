#pragma once
// ContactTracker: remembers which collider pairs touched in the previous step
// and turns this step's touches into enter / stay / exit events. Pairs are
// kept in the order they were first seen, so events come out in the same order
// on every run. Internal to the physics layer.
#include <array>
#include <cstdint>
#include <utility>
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

  /// The Collision handed to onCollisionEnter / Stay, kept so its contact list keeps its room
  /// from step to step. Null while it is in use (a callback that steps the world again).
  Collision* borrowCollision() {
    if (collisionLent_) return nullptr;
    collisionLent_ = true;
    return &collision_;
  }
  void returnCollision() { collisionLent_ = false; }

 private:
  /// Pair keys, each with a number (an index into a list): open addressing over a table that
  /// only grows, so clearing and refilling it step after step allocates nothing.
  class KeyIndex {
   public:
    /// Adds `key` with `value` unless it is there; returns its value and whether it was added.
    std::pair<uint32_t, bool> insert(uint64_t key, uint32_t value = 0);
    bool contains(uint64_t key) const;
    void clear();
    size_t size() const { return size_; }
    void swap(KeyIndex& other) noexcept {
      slots_.swap(other.slots_);
      std::swap(size_, other.size_);
      std::swap(stamp_, other.stamp_);
    }

   private:
    struct Slot {
      uint64_t key;
      uint32_t value;
      uint32_t stamp;  // == stamp_: in use
    };
    size_t home(uint64_t key) const;
    void grow();
    std::vector<Slot> slots_;  // size a power of two, at most half full
    size_t size_ = 0;
    uint32_t stamp_ = 1;
  };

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
  KeyIndex prevTriggerKeys_, prevCollisionKeys_;
  // This step.
  std::vector<Pair> curTriggers_, sweeps_;
  KeyIndex curTriggerKeys_, sweepKeys_;
  std::vector<Touch> touches_;
  KeyIndex touchIndex_;
  KeyIndex scratchKeys_;
  Collision collision_;
  bool collisionLent_ = false;
};

}  // namespace racer
