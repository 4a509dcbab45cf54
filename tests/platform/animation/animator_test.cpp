// The animator on a small jointed figure: goals set in onAnimatorIk, limbs and gaze solved,
// weight 0 leaving the animated pose alone, the pose coming back when the goals go.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

#include "platform/animation/animator.h"
#include "platform/animation/clip_player.h"
#include "platform/animation/ik_solver.h"
#include "platform/scene/reflect.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {
namespace {

/// Sets goals on the animator beside it during the IK pass.
class GoalSetter : public Behaviour {
 public:
  // Tests assign lambdas that capture their own locals by reference, so engine.step() may run only
  // while those locals are alive, that is, inside the test body.
  std::function<void(Animator&)> goals;
  void onAnimatorIk(int) override {
    // Calling an empty std::function throws, so a figure without goals has to be skipped here. The
    // Animator must sit on the same object as this behaviour.
    if (goals) goals(*getComponent<Animator>());
  }
};

Engine::Config config() {
  Engine::Config c;
  c.inMemoryStore = true;
  c.assetRoot = RACER_TEST_DATA_DIR;
  return c;
}

struct Figure : ::testing::Test {
  Figure() {
    auto& r = TypeRegistry::instance();
    // The registry is shared by the whole process while this constructor runs again for each test,
    // so the type is added only the first time.
    if (!r.find("GoalSetter")) r.add<GoalSetter>("GoalSetter");
    root = &scene.createObject("Figure");
    // Offsets are relative to the parent and add up: the chest is at 1.3, the neck at 1.65 and the
    // head at 1.77, the eye height the gaze test aims at.
    GameObject& hips = bone("Hips", *root, {0, 1.0f, 0});
    GameObject& chest = bone("Chest", hips, {0, 0.3f, 0});
    neck = &bone("Neck", chest, {0, 0.35f, 0});
    head = &bone("Head", *neck, {0, 0.12f, 0});
    // Side 0 is left (negative x) and side 1 is right. Each shoulder is at height 1.0 + 0.3 + 0.3
    // = 1.6 and the hand hangs at 1.6 - 0.3 - 0.25 = 1.05, so an arm reaches 0.55 at most.
    for (int side = 0; side < 2; ++side) {
      const float x = side == 0 ? -0.2f : 0.2f;
      upper[side] = &bone(side ? "R Upper" : "L Upper", chest, {x, 0.3f, 0});
      lower[side] = &bone(side ? "R Lower" : "L Lower", *upper[side], {0, -0.3f, 0});
      hand[side] = &bone(side ? "R Hand" : "L Hand", *lower[side], {0, -0.25f, 0});
    }
    animator = &root->addComponent<Animator>();
    animator->rig.hips = &hips;
    animator->rig.chest = &chest;
    animator->rig.neck = neck;
    animator->rig.head = head;
    animator->rig.leftUpperArm = upper[0];
    animator->rig.leftLowerArm = lower[0];
    animator->rig.leftHand = hand[0];
    animator->rig.rightUpperArm = upper[1];
    animator->rig.rightLowerArm = lower[1];
    animator->rig.rightHand = hand[1];
    setter = &root->addComponent<GoalSetter>();
  }

  GameObject& bone(const char* name, GameObject& parent, const Vec3& at) {
    GameObject& o = scene.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    return o;
  }
  std::vector<Quat> localRotations() const {
    std::vector<Quat> out;
    // The order matters: WeightZeroLeavesTheAnimatedPoseBitForBit picks out the left lower arm by
    // its index, 3.
    for (GameObject* o : {neck, head, upper[0], lower[0], hand[0], upper[1], lower[1], hand[1]})
      out.push_back(o->transform().localRotation());
    return out;
  }

  // The engine must be declared before the scene, because members are initialised in declaration
  // order and the scene comes from it. Both are ready when the constructor body builds the bones.
  StandardEngine engine{config()};
  Scene& scene = engine.newScene("Test");
  GameObject* root = nullptr;
  GameObject *neck = nullptr, *head = nullptr;
  std::array<GameObject*, 2> upper{}, lower{}, hand{};
  Animator* animator = nullptr;
  GoalSetter* setter = nullptr;
};

TEST_F(Figure, HandsMeetReachableGoalsWithElbowsOutAndDown) {
  root->transform().setEulerAngles({0, 90, 0});  // hints are in the figure's own axes
  // Goals are world positions, so points chosen in the figure's axes are converted after the root
  // is turned. The left one is about 0.47 from its shoulder and the right one about 0.37, both
  // under the 0.55 reach, so the elbows have to bend.
  const Vec3 leftGoal = root->transform().transformPoint({-0.15f, 1.35f, 0.4f});
  const Vec3 rightGoal = root->transform().transformPoint({0.15f, 1.5f, 0.35f});
  setter->goals = [&](Animator& a) {
    a.setIkPosition(IkGoal::LeftHand, leftGoal);
    a.setIkPositionWeight(IkGoal::LeftHand, 1.0f);
    a.setIkPosition(IkGoal::RightHand, rightGoal);
    a.setIkPositionWeight(IkGoal::RightHand, 1.0f);
  };
  engine.step();
  EXPECT_LT((hand[0]->transform().position() - leftGoal).length(), 1e-3f);
  EXPECT_LT((hand[1]->transform().position() - rightGoal).length(), 1e-3f);
  for (int side = 0; side < 2; ++side) {
    // In the figure's axes the elbow sits outside the shoulder-hand line and below it.
    const Transform& f = root->transform();
    const Vec3 shoulder = f.inverseTransformPoint(upper[side]->transform().position());
    const Vec3 elbow = f.inverseTransformPoint(lower[side]->transform().position());
    const Vec3 wrist = f.inverseTransformPoint(hand[side]->transform().position());
    const Vec3 line = (wrist - shoulder).normalized();
    // Taking away the part along the shoulder-hand line leaves only the sideways offset of the
    // elbow, which shows the direction of the bend.
    const Vec3 off = (elbow - shoulder) - line * Vec3::dot(elbow - shoulder, line);
    // Outwards is negative x on the left and positive x on the right, so the sign is flipped for
    // side 0.
    EXPECT_GT(off.x * (side == 0 ? -1.0f : 1.0f), 0.0f) << side;
    EXPECT_LT(off.y, 0.0f) << side;
  }
}

TEST_F(Figure, WeightZeroLeavesTheAnimatedPoseBitForBit) {
  // A clip swings the left lower arm; goals with weight 0 must change nothing it wrote.
  auto clip = std::make_unique<AnimationClip>();
  clip->wrap = ClipWrap::Loop;
  ClipCurve swing;
  // The path starts below the object that holds the player, so "Figure" itself is not part of it.
  swing.path = "Hips/Chest/L Upper/L Lower";
  swing.property = ClipProperty::Rotation;
  const Quat bent = Quat::euler(-60, 0, 0);
  // Key values hold a quaternion as x, y, z, w, which makes {0, 0, 0, 1} the identity.
  swing.keys = {{0.0f, {0, 0, 0, 1}, Interpolation::Smooth}, {1.0f, {bent.x, bent.y, bent.z, bent.w}, Interpolation::Smooth}};
  clip->curves.push_back(swing);
  ClipPlayer& player = root->addComponent<ClipPlayer>();
  player.clip.set(engine.assets().add("Wave", std::move(clip)));
  // No weight is set here at all: the test relies on weights being 0 until a goal raises them.
  setter->goals = [&](Animator& a) {
    for (IkGoal g : {IkGoal::LeftHand, IkGoal::RightHand}) {
      a.setIkPosition(g, {0.5f, 0.5f, 0.5f});
      a.setIkRotation(g, Quat::euler(10, 20, 30));
    }
    a.setLookAtPosition({3, 1, 3});
  };
  for (int i = 0; i < 10; ++i) {
    engine.step();
    // Sampling the same curve at the player's own time gives the value the clip wrote in this
    // step. The comparison is exact, so even a rounding change from the IK pass would fail it.
    const Quat expected = swing.sampleRotation(player.time()).normalized();  // as stored
    EXPECT_EQ(lower[0]->transform().localRotation(), expected) << i;
  }
  // Every bone the clip does not animate keeps its authored pose.
  const std::vector<Quat> now = localRotations();
  for (size_t i = 0; i < now.size(); ++i)
    if (i != 3) EXPECT_EQ(now[i], Quat::identity()) << i;  // 3: the left lower arm
  EXPECT_EQ(animator->ikPositionWeight(IkGoal::LeftHand), 0.0f);
}

TEST_F(Figure, GoalsLastOnePassAndThePoseComesBackWhenTheyGo) {
  const std::vector<Quat> rest = localRotations();
  bool on = true;
  setter->goals = [&](Animator& a) {
    // Returning early sets no goal and no weight for this pass, which is different from setting
    // them to 0.
    if (!on) return;
    a.setIkPosition(IkGoal::RightHand, {0.3f, 1.6f, 0.3f});
    a.setIkPositionWeight(IkGoal::RightHand, 1.0f);
    a.setIkRotation(IkGoal::RightHand, Quat::euler(0, 0, 90));
    a.setIkRotationWeight(IkGoal::RightHand, 1.0f);
    a.setLookAtPosition({2, 2.3f, 2});
    a.setLookAtWeight(1.0f);
  };
  // Two solved passes in a row: if the second took the already solved pose as the one to restore,
  // the comparison with rest below would fail.
  engine.step();
  engine.step();
  EXPECT_NE(localRotations(), rest);
  // No clip plays in this test, so nothing else rewrites the joints; the animator itself has to
  // put the old pose back.
  on = false;
  engine.step();
  EXPECT_EQ(localRotations(), rest);
  EXPECT_EQ(animator->lookAtWeight(), 0.0f);
}

TEST_F(Figure, RotationGoalsTurnTheHandAndPartialWeightsBlend) {
  const Quat grip = Quat::euler(20, -30, 80);
  // Captured by reference, so changing it between steps changes the weight the next pass sees.
  float weight = 1.0f;
  setter->goals = [&](Animator& a) {
    a.setIkRotation(IkGoal::LeftHand, grip);
    a.setIkRotationWeight(IkGoal::LeftHand, weight);
    a.setIkPosition(IkGoal::RightHand, {0.45f, 1.4f, 0.3f});
    a.setIkPositionWeight(IkGoal::RightHand, weight);
  };
  engine.step();
  EXPECT_LT(Quat::angle(hand[0]->transform().rotation(), grip), 0.01f);
  const Vec3 atFull = hand[1]->transform().position();
  weight = 0.5f;
  engine.step();
  const float half = Quat::angle(hand[0]->transform().rotation(), Quat::identity());
  // The hand's rest rotation is the identity, so half weight should leave it half of the grip's
  // angle away from it.
  EXPECT_NEAR(half, Quat::angle(grip, Quat::identity()) * 0.5f, 0.05f);
  const Vec3 atHalf = hand[1]->transform().position();
  const Vec3 atRest{0.2f, 1.05f, 0.0f};  // hanging straight down
  // The blended hand is only required to be clear of both ends, at rest and at full weight; its
  // exact place is not fixed.
  EXPECT_GT((atHalf - atRest).length(), 0.05f);
  EXPECT_GT((atHalf - atFull).length(), 0.05f);
}

TEST_F(Figure, OutOfReachStretchesStraightAndNothingGoesNaN) {
  // About 4.9 from the right shoulder, far beyond the arm's 0.55.
  const Vec3 far{3.0f, 2.0f, 4.0f};
  const Vec3 nan{std::nanf(""), 1, 1};
  setter->goals = [&](Animator& a) {
    a.setIkPosition(IkGoal::RightHand, far);
    a.setIkPositionWeight(IkGoal::RightHand, 1.0f);
    a.setIkPosition(IkGoal::LeftHand, nan);
    a.setIkPositionWeight(IkGoal::LeftHand, 1.0f);
    a.setIkRotation(IkGoal::LeftHand, Quat{nan.x, 0, 0, 1});
    a.setIkRotationWeight(IkGoal::LeftHand, 1.0f);
    a.setLookAtPosition(nan);
    a.setLookAtWeight(1.0f);
  };
  engine.step();
  const Vec3 s = upper[1]->transform().position();
  const Vec3 e = lower[1]->transform().position();
  const Vec3 w = hand[1]->transform().position();
  // 0.55 is upper arm plus forearm, 0.3 + 0.25, a length the hand reaches only with a straight
  // elbow.
  EXPECT_NEAR((w - s).length(), 0.55f, 1e-4f);  // straight
  // The cross product of two unit vectors has the length of the sine of the angle between them, so
  // near 0 means the bone lies along the line to the goal.
  EXPECT_LT(Vec3::cross((e - s).normalized(), (far - s).normalized()).length(), 1e-3f);
  EXPECT_LT(Vec3::cross((w - s).normalized(), (far - s).normalized()).length(), 1e-3f);
  for (const Quat& q : localRotations()) EXPECT_TRUE(isFinite(q));
  EXPECT_EQ(upper[0]->transform().localRotation(), Quat::identity());  // the NaN goal is ignored
}

TEST_F(Figure, GazeTurnsNeckAndHeadWithinTheLimit) {
  Vec3 target{1.0f, 1.77f, 1.0f};  // 45 degrees to the right, at eye height
  setter->goals = [&](Animator& a) {
    a.setLookAtPosition(target);
    a.setLookAtWeight(1.0f);
  };
  engine.step();
  const Transform& h = head->transform();
  // Both directions go through lookRotation so that they can be compared as an angle, here in
  // degrees.
  EXPECT_LT(Quat::angle(Quat::lookRotation(h.forward()), Quat::lookRotation(target - h.position())), 0.5f);
  // The neck took part of the turn, the head the rest.
  const float neckTurn = Quat::angle(neck->transform().localRotation(), Quat::identity());
  EXPECT_NEAR(neckTurn, 45.0f * animator->neckShare, 1.0f);
  // Straight behind: the gaze stops at the limit, on the way round.
  target = {0.01f, 1.77f, -3.0f};
  engine.step();
  // Rounding can push the dot product slightly past 1, where acos returns NaN, hence the clamp.
  // The factor turns radians into degrees.
  const float off = std::acos(std::clamp(Vec3::dot(h.forward(), Vec3::forward()), -1.0f, 1.0f)) * 57.29578f;
  EXPECT_NEAR(off, animator->lookLimit, 0.5f);
}

}  // namespace
}  // namespace racer::test
