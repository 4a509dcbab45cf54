// The driver's hands, feet and gaze on a small stand-in cockpit: the grip table, the pedal
// choice, the shift gesture and its returns, the gliding goals, the gaze slide, IK off.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "game/game_registry.h"
#include "platform/animation/animator.h"
#include "platform/startup/standard_engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"
#include "presentation/driver_ik.h"

namespace racer {
namespace {

// Each test gets a fresh cockpit, since gtest builds the fixture anew every time. Member order
// matters: scene is initialised from engine, so engine has to be declared before it. The raw
// pointers only refer to objects made in the scene.
struct DriverIkTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Cockpit Test");
  GameObject* figure = nullptr;
  Animator* animator = nullptr;
  DriverIk* driver = nullptr;
  Text* gearLabel = nullptr;
  std::map<std::string, GameObject*> points;

  // The whole rig is built before any engine step, so DriverIk first runs with its fields already
  // filled. gearLabel is deliberately not assigned to the driver, because the start test expects
  // it to find that label itself.
  DriverIkTest() {
    registerGameTypes();
    gearLabel = &scene.createObject("Gear Text").addComponent<Text>();
    GameObject& car = scene.createObject("Car");
    figure = &scene.createObject("Driver", &car);
    animator = &figure->addComponent<Animator>();
    driver = &figure->addComponent<DriverIk>();
    GameObject& wheel = scene.createObject("Steering Wheel", &car);
    wheel.transform().setLocalPosition({0, 0.9f, 0.5f});
    // Eight grips round a 0.18 m rim, N at the top, E on the right.
    const std::pair<const char*, float> compass[] = {{"N", 0},    {"NE", 45},  {"E", 90},
                                                     {"SE", 135}, {"S", 180},  {"SW", 225},
                                                     {"W", 270},  {"NW", 315}};
    // Angles run clockwise from the top, hence sine for x and cosine for y: E at 90 degrees lands
    // on (0.18, 0), SE at 135 on about (0.127, -0.127).
    for (const auto& [name, degrees] : compass) {
      const float a = degrees * mathf::kDeg2Rad;
      point(std::string("steering") + name, wheel, {std::sin(a) * 0.18f, std::cos(a) * 0.18f, 0});
    }
    // The hand goals are children of the wheel like the grips, so their local positions can be
    // compared directly. They start exactly on W and E, the straight-ahead grips.
    point("left goal", wheel, {-0.18f, 0, 0});
    point("right goal", wheel, {0.18f, 0, 0});
    point("knob", car, {0.3f, 0.4f, 0.4f});
    GameObject& pedals = scene.createObject("Pedals", &car);
    point("clutch", pedals, {-0.15f, 0, 0.8f});
    point("left rest", pedals, {-0.3f, 0, 0.7f});
    point("brake", pedals, {0.0f, 0, 0.8f});
    point("gas", pedals, {0.12f, 0, 0.8f});
    point("right rest", pedals, {0.15f, 0, 0.65f});
    point("left foot goal", pedals, {-0.3f, 0, 0.7f});
    point("right foot goal", pedals, {0.15f, 0, 0.65f});
    point("look", car, {0, 1.2f, 3});

    driver->leftHandGoal = points["left goal"];
    driver->rightHandGoal = points["right goal"];
    // Both fields start on the same object. A shift points rightHandGoal at the knob, and the
    // driving goal is what it comes back to afterwards.
    driver->rightHandDrivingGoal = points["right goal"];
    driver->leftFootGoal = points["left foot goal"];
    driver->rightFootGoal = points["right foot goal"];
    driver->lookTarget = points["look"];
    driver->rightHandAim = points["steeringE"];
    driver->leftHandAim = points["steeringW"];
    driver->steeringW = points["steeringW"];
    driver->steeringNW = points["steeringNW"];
    driver->steeringN = points["steeringN"];
    driver->steeringNE = points["steeringNE"];
    driver->steeringE = points["steeringE"];
    driver->steeringS = points["steeringS"];
    driver->steeringSE = points["steeringSE"];
    driver->steeringSW = points["steeringSW"];
    driver->gearKnob = points["knob"];
    driver->leftFootRest = points["left rest"];
    driver->clutchPedal = points["clutch"];
    driver->brakePedal = points["brake"];
    driver->rightFootRest = points["right rest"];
    driver->gasPedal = points["gas"];
    driver->ikActive = true;
    driver->steeringWheel = &wheel;
    // Degrees of wheel turn at full steering: an input of 0.5 gives 60.
    driver->steeringWheelRotation = 120;
    driver->avatarPosition = {-0.35f, 0.1f, -0.2f};
    driver->defaultLookXPos = 0;
    driver->maxLookRight = 0.8f;
    driver->maxLookLeft = -0.8f;
    driver->minLookSpeed = 2;
    driver->maxLookSpeed = 6;
  }

  // Places the object in its parent's local space and files it under its name. Reusing a name
  // would replace the map entry while the earlier object stays in the scene. Reading points with
  // an unknown name yields a null pointer rather than an error.
  GameObject& point(const std::string& name, GameObject& parent, const Vec3& at) {
    GameObject& o = scene.createObject(name, &parent);
    o.transform().setLocalPosition(at);
    points[name] = &o;
    return o;
  }
  // A null aim becomes "(none)", so a mismatch prints a readable name instead of crashing the
  // test.
  std::string nameOf(GameObject* o) const { return o ? o->name() : "(none)"; }
  // One step is 0.02 s of game time, which is how the tests below turn delays into frame counts.
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(DriverIkTest, StartPlacesTheFigureFindsItsPartsAndOpensWithAShift) {
  engine.step();
  EXPECT_EQ(figure->transform().localPosition(), (Vec3{-0.35f, 0.1f, -0.2f}));
  EXPECT_EQ(driver->animator(), animator);
  EXPECT_EQ(driver->gearLabel.get(), gearLabel);
  EXPECT_TRUE(driver->shifting());
  EXPECT_EQ(driver->rightHandGoal.get(), points["knob"]);
  EXPECT_EQ(driver->leftFootAim.get(), points["clutch"]);
  // The hand is back on the wheel 0.35 s after the start, the foot off the clutch after 0.5 s.
  frames(18);  // 0.36 s after it
  // 0.36 s lies between the two returns, past the hand's 0.35 s but short of the foot's 0.5 s, so
  // this moment shows that they are timed separately.
  EXPECT_FALSE(driver->shifting());
  EXPECT_EQ(driver->rightHandGoal.get(), points["right goal"]);
  EXPECT_EQ(driver->leftFootAim.get(), points["clutch"]);
  frames(8);  // 0.52 s after it
  EXPECT_EQ(driver->leftFootAim.get(), points["left rest"]);
}

// One steering input with the grips and gaze side expected from it. PrintTo makes gtest name a
// failing case by its input.
struct GripCase {
  float h;
  const char* right;
  const char* left;
  float lookX;  // the gaze target's wanted local x
  friend void PrintTo(const GripCase& c, std::ostream* os) { *os << "h = " << c.h; }
};

class DriverGrips : public DriverIkTest, public ::testing::WithParamInterface<GripCase> {};

// The first step gets the start over with, and the second is the single pass that sees the new
// steering. The opening shift is still running then, yet the aims must already follow the table.
TEST_P(DriverGrips, SteeringPicksTheGripsAndTheGazeSide) {
  const GripCase& c = GetParam();
  engine.step();
  driver->steering = c.h;
  engine.step();
  EXPECT_EQ(nameOf(driver->rightHandAim), c.right);
  EXPECT_EQ(nameOf(driver->leftHandAim), c.left);
  // The gaze target has started sliding towards its side.
  const float x = points["look"]->transform().localPosition().x;
  // Straight ahead the target must not move at all, so zero is compared exactly. Otherwise only
  // the side is checked: the product is positive when x and lookX share a sign, whatever distance
  // one pass covers.
  if (c.lookX == 0)
    EXPECT_EQ(x, 0.0f);
  else
    EXPECT_GT(x * c.lookX, 0.0f);
}

// The values sit on both sides of each threshold: 0.5 and 0.75 belong to the outer band, and
// negative inputs mirror this. The two hands always take opposite grips. The grips turn with the
// wheel, so at 0.5 the N grip is carried 60 degrees clockwise, towards the right hand's side.
INSTANTIATE_TEST_SUITE_P(
    Table, DriverGrips,
    ::testing::Values(GripCase{1.0f, "steeringNW", "steeringSE", 0.8f},
                      GripCase{0.75f, "steeringNW", "steeringSE", 0.8f},
                      GripCase{0.7499f, "steeringN", "steeringS", 0.8f},
                      GripCase{0.5f, "steeringN", "steeringS", 0.8f},
                      GripCase{0.4999f, "steeringNE", "steeringSW", 0.8f},
                      GripCase{0.01f, "steeringNE", "steeringSW", 0.8f},
                      GripCase{0.0f, "steeringE", "steeringW", 0.0f},
                      GripCase{-0.01f, "steeringSE", "steeringNW", -0.8f},
                      GripCase{-0.4999f, "steeringSE", "steeringNW", -0.8f},
                      GripCase{-0.5f, "steeringS", "steeringN", -0.8f},
                      GripCase{-0.7499f, "steeringS", "steeringN", -0.8f},
                      GripCase{-0.75f, "steeringSW", "steeringNE", -0.8f},
                      GripCase{-1.0f, "steeringSW", "steeringNE", -0.8f}));

// The label matters as well as the throttle: -1 means brake in "N" but gas in "R", and zero
// throttle rests the foot in either.
struct PedalCase {
  const char* gearLabel;
  float throttle;
  const char* foot;
  friend void PrintTo(const PedalCase& c, std::ostream* os) {
    *os << c.gearLabel << ", throttle " << c.throttle;
  }
};

class DriverPedals : public DriverIkTest, public ::testing::WithParamInterface<PedalCase> {};

// checkGearLabel() is called directly so that the label text has been read before the pass that
// picks the pedal.
TEST_P(DriverPedals, RightFootFollowsTheThrottleAndReverse) {
  const PedalCase& c = GetParam();
  gearLabel->text = c.gearLabel;
  engine.step();
  driver->checkGearLabel();
  driver->throttle = c.throttle;
  engine.step();
  EXPECT_EQ(nameOf(driver->rightFootAim), c.foot);
}

INSTANTIATE_TEST_SUITE_P(Table, DriverPedals,
                         ::testing::Values(PedalCase{"1", 1.0f, "gas"}, PedalCase{"N", 0.0f, "right rest"},
                                           PedalCase{"2", -0.5f, "brake"}, PedalCase{"N", -1.0f, "brake"},
                                           PedalCase{"R", -1.0f, "gas"}, PedalCase{"R", 0.0f, "right rest"},
                                           PedalCase{"R", 0.3f, "gas"}));

// Covers one glide step by its exact fraction, then the settled pose, then the hand-over to the
// knob during a shift.
TEST_F(DriverIkTest, GoalsGlideTowardsTheirAimsAndFeedTheAnimator) {
  frames(30);  // the opening shift is over
  driver->steering = 0.3f;  // NE / SW
  const Vec3 from = points["right goal"]->transform().localPosition();
  engine.step();
  // One pass moves each goal 8 x 0.02 = 16 % of the way; the animator got last pass's pose.
  const Vec3 to = points["steeringNE"]->transform().localPosition();
  // Going from E (0.18, 0) to NE (0.127, 0.127), one pass should reach about (0.172, 0.020).
  EXPECT_LT((points["right goal"]->transform().localPosition() - Vec3::lerp(from, to, 0.16f)).length(), 1e-5f);
  EXPECT_EQ(animator->ikPositionWeight(IkGoal::RightHand), 1.0f);
  EXPECT_EQ(animator->ikRotationWeight(IkGoal::LeftFoot), 1.0f);
  EXPECT_EQ(animator->lookAtWeight(), 1.0f);
  // At 16 % a pass, the distance left after 60 more passes is 0.84 to the power 60, about 0.00003
  // of the start. The animator check below gets a wider tolerance because its pose is one pass
  // old.
  frames(60);
  EXPECT_LT((points["right goal"]->transform().position() - points["steeringNE"]->transform().position()).length(), 1e-3f);
  EXPECT_LT((animator->ikPosition(IkGoal::RightHand) - points["steeringNE"]->transform().position()).length(), 2e-3f);
  // During a shift the right hand goal is the knob itself and the gliding goal waits.
  const Vec3 waiting = points["right goal"]->transform().localPosition();
  // The request is a one-shot flag that the driver clears itself. Three frames are 0.06 s, well
  // inside the 0.35 s the hand spends on the knob.
  driver->shiftRequested = true;
  frames(3);
  EXPECT_FALSE(driver->shiftRequested);
  EXPECT_LT((animator->ikPosition(IkGoal::RightHand) - points["knob"]->transform().position()).length(), 1e-5f);
  EXPECT_EQ(points["right goal"]->transform().localPosition(), waiting);
}

TEST_F(DriverIkTest, SteeringTurnsTheWheelSmoothlyAboutItsColumn) {
  driver->defaultSteering = {10, 0, 0};
  driver->steering = 0.5f;  // 60 degrees to the right: -60 about z
  engine.step();
  // Euler angles may be reported as 300 instead of -60; deltaAngle from 0 maps both to -60. After
  // a single step the wheel must be under way but not yet there, which rules out a snap.
  const float early = mathf::deltaAngle(0, points["steeringN"]->transform().parentObject()->transform().localEulerAngles().z);
  EXPECT_LT(early, 0.0f);
  EXPECT_GT(early, -60.0f);
  frames(50);
  const Vec3 e = driver->steeringWheel->transform().localEulerAngles();
  EXPECT_NEAR(mathf::deltaAngle(0, e.z), -60.0f, 0.5f);
  // The tilt given in defaultSteering has to survive while the wheel turns about z.
  EXPECT_NEAR(e.x, 10.0f, 1e-3f);
}

// The target should settle at maxLookRight under full right steering and at defaultLookXPos once
// the wheel is straight. The frame counts give it 4 s to go out and 2 s to return.
TEST_F(DriverIkTest, GazeSlidesIntoTheTurnAndEasesBack) {
  frames(2);
  driver->steering = 1;
  frames(200);
  EXPECT_NEAR(points["look"]->transform().localPosition().x, 0.8f, 0.01f);
  driver->steering = 0;
  frames(100);
  EXPECT_NEAR(points["look"]->transform().localPosition().x, 0.0f, 0.01f);
  EXPECT_EQ(points["look"]->transform().localPosition().z, 3.0f);  // only x moves
}

// The opening shift is allowed to finish first, so its returns cannot interfere. Full steering is
// then applied, which would move both hands and gaze if IK were on. Positions are compared in
// local space, where a turning wheel does not count as gliding.
TEST_F(DriverIkTest, WithIkOffEveryWeightIsZeroAndNothingGlides) {
  frames(30);
  driver->ikActive = false;
  driver->steering = 1;
  const Vec3 rightGoal = points["right goal"]->transform().localPosition();
  const Vec3 lookAt = points["look"]->transform().localPosition();
  frames(10);
  for (IkGoal g : {IkGoal::LeftHand, IkGoal::RightHand, IkGoal::LeftFoot, IkGoal::RightFoot}) {
    EXPECT_EQ(animator->ikPositionWeight(g), 0.0f);
    EXPECT_EQ(animator->ikRotationWeight(g), 0.0f);
  }
  EXPECT_EQ(animator->lookAtWeight(), 0.0f);
  EXPECT_EQ(points["right goal"]->transform().localPosition(), rightGoal);
  EXPECT_EQ(points["look"]->transform().localPosition(), lookAt);
}

TEST_F(DriverIkTest, EachNewGearLabelTextStartsOneShift) {
  frames(30);  // after the opening gesture
  // Returns 1 if this look at the label started a shift and 0 if not. That only holds when no
  // shift is running on entry, so it ends with 20 frames, 0.4 s, to get past the hand's return at
  // 0.35 s.
  auto gestures = [&] {
    int n = 0;
    driver->checkGearLabel();
    n += driver->shifting();
    frames(20);  // let it end
    return n;
  };
  gearLabel->text = "N";
  EXPECT_EQ(gestures(), 1);  // the first look always counts
  EXPECT_EQ(gestures(), 0);  // unchanged
  gearLabel->text = "1";
  EXPECT_EQ(gestures(), 1);
  EXPECT_EQ(gestures(), 0);
  EXPECT_EQ(driver->lastGearText(), std::optional<std::string>("1"));
  // Overlapping shifts each schedule their returns; the first return ends the hand's part.
  gearLabel->text = "2";
  // The second shift starts 0.2 s after the first and is only 0.16 s old at the check below. Its
  // own return is still to come, so the first one's return is what clears shifting().
  driver->checkGearLabel();
  frames(10);
  gearLabel->text = "3";
  driver->checkGearLabel();
  frames(8);  // 0.36 s after the first: its return has come
  EXPECT_FALSE(driver->shifting());
}

// The target is removed before the first step, so the start and every later pass run without it.
// Full left steering sends the left hand from W to NE, which proves the glide still works.
TEST_F(DriverIkTest, WithoutAGazeTargetTheHandsStillWorkAndNothingFaults) {
  driver->lookTarget = nullptr;
  LogCapture log;
  frames(30);
  driver->steering = -1;
  frames(60);
  EXPECT_EQ(nameOf(driver->rightHandAim), "steeringSW");
  EXPECT_LT((points["left goal"]->transform().position() - points["steeringNE"]->transform().position()).length(), 1e-3f);
  EXPECT_EQ(animator->lookAtWeight(), 0.0f);
  EXPECT_TRUE(log.lines().empty());
}

// Checks two early exits in turn, with one log capture spanning both. The order inside the pass
// shows in the weights: look-at is already 1 while the hand weights are still 0.
TEST_F(DriverIkTest, NoAnimatorOrNoFirstGripStopsThePassQuietly) {
  driver->rightHandAim = nullptr;
  LogCapture log;
  frames(5);
  EXPECT_EQ(animator->lookAtWeight(), 1.0f);  // the gaze is set before the grip check
  EXPECT_EQ(animator->ikPositionWeight(IkGoal::LeftHand), 0.0f);
  // From here the fixture's animator pointer must not be used any more, so the log is the only
  // thing left to check.
  scene.destroy(*animator);
  frames(5);
  EXPECT_TRUE(log.lines().empty());
}

}  // namespace
}  // namespace racer
