// The clip player in a running scene: wrap modes, events, speed and position, named clips.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/animation/animation_system.h"
#include "platform/animation/clip_player.h"
#include "platform/scene/reflect.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"

namespace racer::test {
namespace {

/// Hears clip events: each Tick(n) is noted with the player's time when it came.
class TickListener : public Behaviour {
 public:
  std::vector<int> args;
  std::vector<float> times;
  void Tick(int n) {
    args.push_back(n);
    times.push_back(getComponent<ClipPlayer>()->time());
  }
};

Engine::Config config() {
  Engine::Config c;
  c.inMemoryStore = true;
  c.assetRoot = RACER_TEST_DATA_DIR;
  return c;
}

struct ClipPlayerScene : ::testing::Test {
  ClipPlayerScene() {
    auto& r = TypeRegistry::instance();
    if (!r.find("TickListener")) r.add<TickListener>("TickListener").method("Tick", &TickListener::Tick);
  }
  StandardEngine engine{config()};
  Scene& scene = engine.newScene("Test");

  /// A clip moving "Arm" along x from 0 to 1 over one second, with an event at `eventTime`.
  AnimationClip* slide(const std::string& name, ClipWrap wrap, float eventTime = -1.0f) {
    auto clip = std::make_unique<AnimationClip>();
    clip->length = 1.0f;
    clip->wrap = wrap;
    ClipCurve curve;
    curve.path = "Arm";
    curve.keys = {{0.0f, {0, 0, 0, 0}, Interpolation::Linear}, {1.0f, {1, 0, 0, 0}, Interpolation::Linear}};
    clip->curves.push_back(curve);
    if (eventTime >= 0.0f) clip->events.push_back({eventTime, "Tick", 7});
    return engine.assets().add(name, std::move(clip));
  }

  struct Rig {
    GameObject* root;
    GameObject* arm;
    ClipPlayer* player;
    TickListener* listener;
  };
  Rig make(AnimationClip* clip, bool playOnStart = true, float speed = 1.0f) {
    Rig r;
    r.root = &scene.createObject("Hinge");
    r.arm = &scene.createObject("Arm", r.root);
    r.listener = &r.root->addComponent<TickListener>();
    r.player = &r.root->addComponent<ClipPlayer>();
    r.player->clip.set(clip);
    r.player->playOnStart = playOnStart;
    r.player->speed = speed;
    return r;
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

TEST_F(ClipPlayerScene, OnceClipAdvancesWithGameTimeThenStopsOnItsLastPose) {
  Rig r = make(slide("Slide", ClipWrap::Once, 1.0f));
  frames(25);  // 0.5 s
  EXPECT_NEAR(r.arm->transform().localPosition().x, 0.5f, 1e-4f);
  EXPECT_TRUE(r.player->isPlaying());
  EXPECT_NEAR(r.player->normalizedTime(), 0.5f, 1e-4f);
  frames(40);  // 1.3 s
  EXPECT_FALSE(r.player->isPlaying());
  EXPECT_FLOAT_EQ(r.arm->transform().localPosition().x, 1.0f);
  EXPECT_FLOAT_EQ(r.player->normalizedTime(), 1.0f);
  EXPECT_EQ(r.listener->args, (std::vector<int>{7}));  // the end event, once
  // Nothing moves the arm any more: the player leaves it to others.
  r.arm->transform().setLocalPosition({5, 0, 0});
  frames(3);
  EXPECT_EQ(r.arm->transform().localPosition().x, 5.0f);
  // Playing a finished clip starts it over.
  r.player->play();
  frames(10);
  EXPECT_NEAR(r.arm->transform().localPosition().x, 0.2f, 1e-4f);
}

TEST_F(ClipPlayerScene, LoopWrapsAndEachEventFiresOncePerPass) {
  Rig r = make(engine.assets().get<AnimationClip>("Swing"));
  frames(150);  // 3 s: three passes
  EXPECT_EQ(r.listener->args, (std::vector<int>{0, 2, 0, 2, 0, 2}));
  EXPECT_TRUE(r.player->isPlaying());
  EXPECT_TRUE(r.player->time() < 1e-3f || r.player->time() > 1.0f - 1e-3f) << r.player->time();
  for (float t : r.listener->times) {
    const float inPass = t - std::floor(t);
    EXPECT_TRUE(std::fabs(inPass - 0.25f) < 0.021f || std::fabs(inPass - 0.75f) < 0.021f) << t;
  }
  frames(25);  // half a pass later the arm is at the far end of its swing
  EXPECT_NEAR(r.arm->transform().localEulerAngles().z, 40.0f, 0.1f);
}

TEST_F(ClipPlayerScene, EventsFireOncePerPassEvenWhenAFrameSpansManyPasses) {
  Rig r = make(slide("Quick", ClipWrap::Loop, 0.0f));
  r.player->speed = 10.0f;  // ten passes a second
  frames(9);                // 0.18 s: passes start at 0 and 0.1
  EXPECT_EQ(r.listener->args.size(), 2u);
  r.listener->args.clear();
  engine.step(0.25);  // one long frame (the longest the loop takes): passes start at 0.2, 0.3, 0.4
  EXPECT_EQ(r.listener->args.size(), 3u);
}

TEST_F(ClipPlayerScene, NegativeSpeedPlaysBackwardsAndFiresEventsOnTheWayBack) {
  Rig r = make(slide("Back", ClipWrap::Once, 0.25f), /*playOnStart=*/false);
  engine.step();
  r.player->setNormalizedTime(1.0f);
  r.player->speed = -2.0f;
  r.player->play();
  frames(26);  // 0.52 s at double speed backwards: from 1 to 0 and stop
  EXPECT_FALSE(r.player->isPlaying());
  EXPECT_FLOAT_EQ(r.arm->transform().localPosition().x, 0.0f);
  EXPECT_EQ(r.listener->args.size(), 1u);
  // Played again backwards from its start, it starts over from the end.
  r.player->play();
  frames(5);
  EXPECT_NEAR(r.player->normalizedTime(), 0.8f, 1e-4f);
}

TEST_F(ClipPlayerScene, TimeScaleZeroHoldsThePlayer) {
  Rig r = make(slide("Held", ClipWrap::Loop));
  frames(10);
  const float t = r.player->time();
  Time::setTimeScale(0);
  frames(10);
  EXPECT_EQ(r.player->time(), t);
  Time::setTimeScale(1);
}

TEST_F(ClipPlayerScene, PlaysNamedClipsAndRefusesUnknownNames) {
  Rig r = make(slide("Open", ClipWrap::Once), /*playOnStart=*/false);
  r.player->clips.push_back(AssetRef<AnimationClip>(slide("Close", ClipWrap::Once)));
  r.player->clips.back()->curves[0].keys[1].value = {-1, 0, 0, 0};
  frames(5);
  EXPECT_FALSE(r.player->isPlaying());
  EXPECT_EQ(r.player->defaultClipName(), "Open");
  EXPECT_EQ(r.arm->transform().localPosition().x, 0.0f);
  ASSERT_TRUE(r.player->playClip("Close"));
  frames(25);
  EXPECT_NEAR(r.arm->transform().localPosition().x, -0.5f, 1e-4f);
  LogCapture log;
  EXPECT_FALSE(r.player->playClip("Slam"));
  EXPECT_TRUE(r.player->isPlaying());
  EXPECT_EQ(r.player->currentClip()->assetName(), "Close");
  EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ClipPlayerScene, AMissingObjectOrOperationIsReportedOnceAndTheRestPlays) {
  auto clip = std::make_unique<AnimationClip>();
  clip->wrap = ClipWrap::Loop;
  ClipCurve lid;
  lid.path = "Lid";
  lid.keys = {{0.0f, {0, 0, 0, 0}, Interpolation::Linear}, {1.0f, {0, 2, 0, 0}, Interpolation::Linear}};
  ClipCurve arm = lid;
  arm.path = "Arm";
  clip->curves = {lid, arm};
  clip->events = {{0.5f, "Chime", {}}};
  LogCapture log;
  Rig r = make(engine.assets().add("Chest", std::move(clip)));
  frames(120);
  EXPECT_GT(r.arm->transform().localPosition().y, 0.0f);
  int reports = 0;
  for (const auto& line : log.lines()) reports += line.tag == "animation";
  EXPECT_EQ(reports, 2);  // "no object at 'Lid'" and "no operation named 'Chime'", once each
}

TEST_F(ClipPlayerScene, ACopyOfAnAnimatedObjectPlaysOnItsOwnParts) {
  Rig r = make(slide("Slide", ClipWrap::Once));
  GameObject& copy = scene.instantiate(*r.root);
  frames(25);
  GameObject* copiedArm = copy.transform().find("Arm") ? &copy.transform().find("Arm")->gameObject() : nullptr;
  ASSERT_NE(copiedArm, nullptr);
  EXPECT_NEAR(copiedArm->transform().localPosition().x, 0.5f, 1e-4f);
  EXPECT_NEAR(r.arm->transform().localPosition().x, 0.5f, 1e-4f);
  EXPECT_EQ(scene.system<AnimationSystem>().playerCount(), 2u);
}

}  // namespace
}  // namespace racer::test
