// Contact bookkeeping: enter / stay / exit per pair across steps with many pairs at once (the
// key tables grow while in use), contact points capped per pair, and pairs forgotten with a
// collider.
#include <gtest/gtest.h>

#include <vector>

#include "platform/physics/contact_tracker.h"
#include "platform/physics/physics_internal.h"

namespace racer::test {
namespace {

using Type = PhysicsEvent::Type;

struct ContactTrackerTest : ::testing::Test {
  std::vector<ColliderSlot> slots = std::vector<ColliderSlot>(400);
  ContactTracker tracker;

  void SetUp() override {
    for (size_t i = 0; i < slots.size(); ++i) {
      slots[i].serial = uint32_t(i + 1);
      slots[i].handle = Handle{uint32_t(i), 1};
    }
  }
  /// Trigger i overlaps collider 200 + i, for every i in [from, to).
  StepEvents triggerStep(int from, int to) {
    StepEvents out;
    tracker.beginStep();
    for (int i = from; i < to; ++i) tracker.addTriggerOverlap(slots[i], slots[200 + i]);
    tracker.finishStep(out);
    return out;
  }
  static int count(const StepEvents& e, Type type) {
    int n = 0;
    for (const PhysicsEvent& ev : e.events) n += ev.type == type;
    return n;
  }
};

TEST_F(ContactTrackerTest, ManyTriggerPairsEnterOnceAndExitWhenTheyPart) {
  StepEvents first = triggerStep(0, 150);
  ASSERT_EQ(first.events.size(), 150u);
  for (int i = 0; i < 150; ++i) {  // in the order first seen
    EXPECT_EQ(first.events[i].type, Type::TriggerEnter);
    EXPECT_EQ(first.events[i].a, slots[i].handle);
    EXPECT_EQ(first.events[i].b, slots[200 + i].handle);
  }
  EXPECT_TRUE(triggerStep(0, 150).events.empty());
  StepEvents parted = triggerStep(0, 100);
  ASSERT_EQ(parted.events.size(), 50u);
  EXPECT_EQ(count(parted, Type::TriggerExit), 50);
  EXPECT_EQ(parted.events[0].a, slots[100].handle);
  StepEvents again = triggerStep(50, 180);  // 0..49 leave, 100..179 come back or are new
  EXPECT_EQ(count(again, Type::TriggerExit), 50);
  EXPECT_EQ(count(again, Type::TriggerEnter), 80);
  EXPECT_EQ(tracker.triggerPairCount(), 130u);
}

TEST_F(ContactTrackerTest, ManyTouchingPairsEnterThenStayWithTheirFirstFourPoints) {
  auto step = [&](int pairs) {
    StepEvents out;
    tracker.beginStep();
    for (int p = 0; p < pairs; ++p)
      for (int k = 0; k < 6; ++k) {
        ContactPoint cp;
        cp.point = Vec3{float(p), float(k), 0};
        cp.normal = Vec3{0, 1, 0};
        // Every other pair is reported from the higher serial: normals turn to face a.
        if (p % 2)
          tracker.addContact(slots[200 + p], slots[p], cp, Vec3{1, 0, 0});
        else
          tracker.addContact(slots[p], slots[200 + p], cp, Vec3{1, 0, 0});
      }
    tracker.finishStep(out);
    return out;
  };
  StepEvents first = step(120);
  ASSERT_EQ(first.events.size(), 120u);
  EXPECT_EQ(count(first, Type::CollisionEnter), 120);
  EXPECT_EQ(first.contacts.size(), 120u * ContactTracker::kMaxContacts);
  const PhysicsEvent& odd = first.events[1];
  EXPECT_EQ(odd.a, slots[1].handle);
  EXPECT_EQ(first.contacts[odd.contactsBegin].normal, (Vec3{0, -1, 0}));
  EXPECT_EQ(odd.relativeVelocity, (Vec3{-1, 0, 0}));
  EXPECT_EQ(first.contacts[odd.contactsBegin + 3].point, (Vec3{1, 3, 0}));
  StepEvents second = step(130);
  EXPECT_EQ(count(second, Type::CollisionStay), 120);
  EXPECT_EQ(count(second, Type::CollisionEnter), 10);
  EXPECT_EQ(tracker.collisionPairCount(), 130u);
}

TEST_F(ContactTrackerTest, AForgottenColliderOwesItsTriggerExitsAndLeavesTheOtherPairs) {
  tracker.beginStep();
  for (int i = 0; i < 100; ++i) tracker.addTriggerOverlap(slots[0], slots[200 + i]);
  tracker.addTriggerOverlap(slots[1], slots[300]);
  ContactPoint cp;
  tracker.addContact(slots[0], slots[2], cp, {});
  tracker.addContact(slots[3], slots[4], cp, {});
  StepEvents out;
  tracker.finishStep(out);

  StepEvents owed;
  tracker.forget(slots[0], true, owed);
  EXPECT_EQ(owed.events.size(), 100u);
  EXPECT_EQ(count(owed, Type::TriggerExit), 100);
  EXPECT_EQ(tracker.triggerPairCount(), 1u);
  EXPECT_EQ(tracker.collisionPairCount(), 1u);

  // The others carry on without new events; the forgotten pairs would be new ones.
  tracker.beginStep();
  tracker.addTriggerOverlap(slots[1], slots[300]);
  tracker.addTriggerOverlap(slots[0], slots[200]);
  tracker.addContact(slots[3], slots[4], cp, {});
  tracker.addContact(slots[0], slots[2], cp, {});
  StepEvents next;
  tracker.finishStep(next);
  ASSERT_EQ(next.events.size(), 3u);
  EXPECT_EQ(next.events[0].type, Type::TriggerEnter);
  EXPECT_EQ(next.events[0].a, slots[0].handle);
  EXPECT_EQ(next.events[1].type, Type::CollisionStay);
  EXPECT_EQ(next.events[2].type, Type::CollisionEnter);
  EXPECT_EQ(next.events[2].b, slots[2].handle);
}

}  // namespace
}  // namespace racer::test
