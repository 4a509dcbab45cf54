// The IK arithmetic without a scene: two-bone limbs and the look-at turn.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "platform/animation/ik_solver.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

// A right arm hanging straight down from the shoulder, upper arm 0.3 m, forearm 0.25 m.
const Vec3 kShoulder{0.2f, 1.4f, 0.0f};
const Vec3 kElbow = kShoulder + Vec3{0, -0.3f, 0};
const Vec3 kWrist = kElbow + Vec3{0, -0.25f, 0};
const Vec3 kHint{1.0f, -1.0f, 0.0f};  // out and down

struct GoalCase {
  const char* name;
  Vec3 goal;
  bool reachable;
  float endsAt = 0.0f;  // out of reach: how far along the line the wrist ends (m)
  friend void PrintTo(const GoalCase& c, std::ostream* os) { *os << c.name; }
};

class TwoBoneGoals : public ::testing::TestWithParam<GoalCase> {};

TEST_P(TwoBoneGoals, KeepsTheBonesAndMeetsTheGoalOrStretchesTowardsIt) {
  const GoalCase& c = GetParam();
  const TwoBoneIkResult r = solveTwoBoneIk(kShoulder, kElbow, kWrist, c.goal, kHint);
  ASSERT_TRUE(isFinite(r.mid) && isFinite(r.end)) << c.name;
  ASSERT_TRUE(isFinite(r.upperTurn) && isFinite(r.lowerTurn)) << c.name;
  EXPECT_NEAR((r.mid - kShoulder).length(), 0.3f, 1e-4f) << c.name;
  EXPECT_NEAR((r.end - r.mid).length(), 0.25f, 1e-4f) << c.name;
  EXPECT_EQ(r.reached, c.reachable) << c.name;
  const Vec3 line = (c.goal - kShoulder).normalized();
  if (c.reachable) {
    EXPECT_LT((r.end - c.goal).length(), 1e-3f) << c.name;
  } else {
    // On the line from the shoulder towards the goal: stretched straight at full reach, or
    // folded as far in as the limb goes.
    EXPECT_LT((r.end - (kShoulder + line * c.endsAt)).length(), 1e-3f) << c.name;
  }
  // The turns reproduce the joints: the rotations are what the animator applies.
  EXPECT_LT((kShoulder + r.upperTurn * (kElbow - kShoulder) - r.mid).length(), 1e-4f) << c.name;
  EXPECT_LT((r.mid + r.lowerTurn * (r.upperTurn * (kWrist - kElbow)) - r.end).length(), 1e-4f)
      << c.name;
  // The elbow is never flipped: it lies on the hint's side of the shoulder-goal line.
  const Vec3 side = r.mid - kShoulder - line * Vec3::dot(r.mid - kShoulder, line);
  const Vec3 hintSide = kHint - line * Vec3::dot(kHint, line);
  if (side.length() > 1e-3f && hintSide.length() > 1e-3f)
    EXPECT_GT(Vec3::dot(side, hintSide), 0.0f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Goals, TwoBoneGoals,
    ::testing::Values(
        GoalCase{"reachable in front", kShoulder + Vec3{0.05f, -0.2f, 0.35f}, true},
        GoalCase{"reachable across the body", kShoulder + Vec3{-0.3f, -0.1f, 0.25f}, true},
        GoalCase{"at full reach", kShoulder + Vec3{0.0f, 0.0f, 0.55f}, true},
        GoalCase{"beyond reach", kShoulder + Vec3{0.0f, 0.3f, 1.5f}, false, 0.55f},
        GoalCase{"behind the shoulder", kShoulder + Vec3{0.05f, -0.15f, -0.3f}, true},
        GoalCase{"on the bend axis", kShoulder + Vec3{0.3f, -0.3f, 0.0f}, true},
        GoalCase{"folded closer than the limb can", kShoulder + Vec3{0.0f, -0.02f, 0.02f}, false,
                 0.05f}),
    NameByText{});

TEST(TwoBoneIk, DegenerateInputStaysFinite) {
  const Vec3 nan{std::nanf(""), 0, 0};
  // A goal on the shoulder, a zero hint, a hint along the line, a zero-length bone, a NaN goal.
  const TwoBoneIkResult onRoot = solveTwoBoneIk(kShoulder, kElbow, kWrist, kShoulder, kHint);
  const TwoBoneIkResult noHint =
      solveTwoBoneIk(kShoulder, kElbow, kWrist, kShoulder + Vec3{0, 0, 0.4f}, Vec3::zero());
  const TwoBoneIkResult alongLine =
      solveTwoBoneIk(kShoulder, kElbow, kWrist, kShoulder + Vec3{0, 0, 0.4f}, Vec3{0, 0, 1});
  const TwoBoneIkResult zeroBone =
      solveTwoBoneIk(kShoulder, kShoulder, kWrist, kShoulder + Vec3{0, 0, 0.4f}, kHint);
  const TwoBoneIkResult nanGoal = solveTwoBoneIk(kShoulder, kElbow, kWrist, nan, kHint);
  // A straight limb pointing at the goal with the hint along it: any bend, still no NaN.
  const TwoBoneIkResult straight =
      solveTwoBoneIk(kShoulder, kElbow, kWrist, kShoulder + Vec3{0, -0.4f, 0}, Vec3{0, -1, 0});
  for (const TwoBoneIkResult* r : {&onRoot, &noHint, &alongLine, &zeroBone, &nanGoal, &straight}) {
    EXPECT_TRUE(isFinite(r->mid) && isFinite(r->end));
    EXPECT_TRUE(isFinite(r->upperTurn) && isFinite(r->lowerTurn));
  }
  EXPECT_LT((straight.end - (kShoulder + Vec3{0, -0.4f, 0})).length(), 1e-3f);
  // Input it cannot use leaves the limb as it was.
  EXPECT_EQ(nanGoal.end, kWrist);
  EXPECT_EQ(zeroBone.end, kWrist);
}

TEST(TwoBoneIk, KneeBendsUpAndForwardWithTheHint) {
  // A seated leg: hip, knee out in front, ankle below the knee; the pedal moves further on.
  const Vec3 hip{0.15f, 0.5f, 0.0f}, knee = hip + Vec3{0, 0, 0.42f}, ankle = knee + Vec3{0, -0.4f, 0};
  const TwoBoneIkResult r =
      solveTwoBoneIk(hip, knee, ankle, hip + Vec3{0, -0.25f, 0.65f}, Vec3{0, 1, 1});
  EXPECT_GT(r.mid.y, hip.y + 0.01f);
  EXPECT_LT((r.end - (hip + Vec3{0, -0.25f, 0.65f})).length(), 1e-3f);
}

struct LookCase {
  const char* name;
  Vec3 target;
  float weight;
  float expectedTurn;  // degrees between the old and the new forward
  friend void PrintTo(const LookCase& c, std::ostream* os) { *os << c.name; }
};

class LookTurns : public ::testing::TestWithParam<LookCase> {};

TEST_P(LookTurns, TurnsTowardsTheTargetWithinTheLimit) {
  const LookCase& c = GetParam();
  const Vec3 eye{0, 1.2f, 0}, forward{0, 0, 1};
  const Quat q = lookAtTurn(eye, forward, forward, c.target, 60.0f, c.weight);
  ASSERT_TRUE(isFinite(q)) << c.name;
  const Vec3 now = q * forward;
  const float turned = std::acos(std::clamp(Vec3::dot(now, forward), -1.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(turned, c.expectedTurn, 0.05f) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Targets, LookTurns,
    ::testing::Values(LookCase{"ahead", {0, 1.2f, 5}, 1.0f, 0.0f},
                      LookCase{"30 degrees right", {std::tan(0.5236f) * 5, 1.2f, 5}, 1.0f, 30.0f},
                      LookCase{"half weight", {std::tan(0.5236f) * 5, 1.2f, 5}, 0.5f, 15.0f},
                      LookCase{"weight 0", {5, 1.2f, 5}, 0.0f, 0.0f},
                      LookCase{"beyond the limit", {5, 1.2f, 0}, 1.0f, 60.0f},
                      LookCase{"behind", {0, 1.2f, -5}, 1.0f, 60.0f},
                      LookCase{"on the eye", {0, 1.2f, 0}, 1.0f, 0.0f}),
    NameByText{});

}  // namespace
}  // namespace racer::test
