// The frame order, checked with a probe behaviour that records its callbacks.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "platform/animation/animation_clip.h"
#include "platform/animation/animator.h"
#include "platform/animation/clip_player.h"
#include "platform/startup/standard_engine.h"
#include "platform/time/time.h"
#include "probe.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

using Log = std::vector<std::string>;

// Gives each test a fresh engine and scene. The probe log is shared by all probes and outlives a
// test, so the constructor empties it; the engine and scene members are already built when that
// body runs.
struct FrameOrder : ::testing::Test {
  FrameOrder() {
    registerProbe();
    probeLog().clear();
  }
  StandardEngine engine{testConfig()};
  Scene& scene = engine.newScene("Test");

  // The label is set only after addComponent has returned, so the create and enable notes still
  // carry the default label "probe".
  Probe& addProbe(const std::string& label, GameObject* parent = nullptr) {
    GameObject& o = scene.createObject(label, parent);
    Probe& p = o.addComponent<Probe>();
    p.label = label;
    return p;
  }
  // Swapping leaves the shared log empty, so each expectation covers just what happened since the
  // previous take().
  Log take() {
    Log out;
    out.swap(probeLog());
    return out;
  }
};

TEST_F(FrameOrder, CallbacksOfOneFrameComeInTheDocumentedOrder) {
  addProbe("a");  // its label is set after creation, so the first notes say "probe"
  Log created = take();
  EXPECT_EQ(created, (Log{"probe.create", "probe.enable"}));
  engine.step();
  EXPECT_EQ(take(), (Log{"a.start", "a.fixed", "a.update", "a.late"}));
  engine.step();
  EXPECT_EQ(take(), (Log{"a.fixed", "a.update", "a.late"}));
}

TEST_F(FrameOrder, ObjectCreatedDuringUpdateStartsBeforeItsFirstStepNextFrame) {
  Probe& spawner = addProbe("spawner");
  engine.step();
  take();
  // The flag lives inside the mutable lambda; exchange returns its old value, so the child is
  // created on the first call and not again.
  spawner.onUpdateHook = [&, done = false](Probe&) mutable {
    if (!std::exchange(done, true)) addProbe("child");
  };
  engine.step();
  // The child is created and enabled at once, but gets neither its start nor a late update in this
  // frame.
  EXPECT_EQ(take(), (Log{"spawner.fixed", "spawner.update", "probe.create", "probe.enable",
                         "spawner.late"}));
  engine.step();
  EXPECT_EQ(take(), (Log{"child.start", "spawner.fixed", "child.fixed", "spawner.update",
                         "child.update", "spawner.late", "child.late"}));
}

TEST_F(FrameOrder, ObjectCreatedDuringFixedStepStartsBeforeTheFrameUpdate) {
  Probe& spawner = addProbe("spawner");
  engine.step();
  take();
  spawner.onFixedHook = [&, done = false](Probe&) mutable {
    if (!std::exchange(done, true)) addProbe("child");
  };
  engine.step();
  // Unlike a child made during update, this one starts in the same frame. It only misses the fixed
  // step that was already running.
  EXPECT_EQ(take(), (Log{"spawner.fixed", "probe.create", "probe.enable", "child.start",
                         "spawner.update", "child.update", "spawner.late", "child.late"}));
}

TEST_F(FrameOrder, BehaviourEnabledLaterStartsAtItsFirstEnabledFrame) {
  GameObject& o = scene.createObject("late");
  auto& p = o.addComponent<Probe>();
  p.label = "late";
  take();
  // Disabled before any frame has run, so the start is still owed; the two frames below must not
  // use it up.
  p.setEnabled(false);
  engine.step();
  engine.step();
  EXPECT_EQ(take(), (Log{"late.disable"}));
  p.setEnabled(true);
  engine.step();
  EXPECT_EQ(take(), (Log{"late.enable", "late.start", "late.fixed", "late.update", "late.late"}));
}

TEST_F(FrameOrder, DisabledBehaviourOnActiveObjectIsCreatedButNotEnabled) {
  nlohmann::json doc = {{"objects",
                         {{{"name", "o"},
                           {"components", {{{"type", "Probe"}, {"label", "off"}, {"enabled", false}}}}}}}};
  ASSERT_TRUE(scene.loadObjects(doc, "inline"));
  // The note says "off" and not "probe" because a label from the document is in place before the
  // create callback, unlike in addProbe().
  EXPECT_EQ(take(), (Log{"off.create"}));
  engine.step();
  EXPECT_TRUE(take().empty());
}

TEST_F(FrameOrder, DestroyedObjectIsGoneAtTheEndOfTheFrame) {
  Probe& victim = addProbe("victim");
  Probe& killer = addProbe("killer");
  engine.step();
  take();
  // Tracks the object without keeping it alive: set while the object exists, unset once it has
  // been destroyed.
  Ref<GameObject> ref = victim.gameObject().ref();
  killer.onUpdateHook = [&, done = false](Probe&) mutable {
    if (std::exchange(done, true)) return;
    scene.destroy(victim.gameObject());
    EXPECT_TRUE(ref.isSet());  // still there until the end of the frame
  };
  engine.step();
  // The victim updated before the killer; it gets no late update once destruction was asked.
  EXPECT_EQ(take(), (Log{"victim.fixed", "killer.fixed", "victim.update", "killer.update",
                         "killer.late", "victim.disable", "victim.destroy"}));
  EXPECT_FALSE(ref.isSet());
  EXPECT_EQ(scene.find("victim"), nullptr);
}

TEST_F(FrameOrder, TimeScaleZeroRunsNoFixedStepButStillUpdates) {
  addProbe("p");
  engine.step();
  take();
  Time::setTimeScale(0);
  // A start value that cannot be mistaken for the expected 0, so the check below also proves that
  // the hook ran.
  float seenDelta = -1;
  static_cast<Probe*>(scene.find("p")->getComponent<Probe>())->onUpdateHook = [&](Probe&) {
    seenDelta = Time::deltaTime();
  };
  double before = Time::timeAsDouble();
  engine.step();
  EXPECT_EQ(take(), (Log{"p.update", "p.late"}));
  EXPECT_EQ(seenDelta, 0.0f);
  EXPECT_EQ(Time::timeAsDouble(), before);
  // Going back to 1 shows that fixed steps resume in the very next frame.
  Time::setTimeScale(1);
  engine.step();
  EXPECT_EQ(take(), (Log{"p.fixed", "p.update", "p.late"}));
}

TEST_F(FrameOrder, DeactivatingAParentDisablesItsChildrenAndReactivatingEnablesThem) {
  Probe& parent = addProbe("parent");
  addProbe("child", &parent.gameObject());
  engine.step();
  take();
  parent.gameObject().setActive(false);
  // No step comes between setActive() and this check: the callbacks run inside the call itself,
  // parent before child.
  EXPECT_EQ(take(), (Log{"parent.disable", "child.disable"}));
  engine.step();
  EXPECT_TRUE(take().empty());
  parent.gameObject().setActive(true);
  EXPECT_EQ(take(), (Log{"parent.enable", "child.enable"}));
}

// One row of the delay table: how fast game time runs, for how many frames, and how many pings
// must have arrived by then.
struct DelayCase {
  const char* name;
  float timeScale;
  int frames;       // frames to run after the call
  int expectedPings;
};

class DelayedInvocation : public FrameOrder, public ::testing::WithParamInterface<DelayCase> {};

// The time scale changes after the call to invoke(), so this also checks that a delay already
// pending follows the new scale.
TEST_P(DelayedInvocation, FollowsScaledGameTime) {
  const DelayCase& c = GetParam();
  Probe& p = addProbe("p");
  engine.step();
  p.invoke("Ping", 0.3f);
  Time::setTimeScale(c.timeScale);
  for (int i = 0; i < c.frames; ++i) engine.step();
  EXPECT_EQ(p.calls, c.expectedPings) << c.name;
}

// A frame is 0.02 s of real time. At full speed 14 frames make 0.28 s, short of the 0.3 s delay,
// and 16 make 0.32 s. At half speed 16 frames give only 0.16 s of game time, while 31 give 0.31 s.
// The counts stay off the exact 0.30 s, where rounding could decide the result.
INSTANTIATE_TEST_SUITE_P(
    Scales, DelayedInvocation,
    ::testing::Values(DelayCase{"not yet at 0.28 s", 1.0f, 14, 0},
                      DelayCase{"due at 0.30 s", 1.0f, 16, 1},
                      DelayCase{"once only", 1.0f, 100, 1},
                      DelayCase{"half speed, 0.3 s real", 0.5f, 16, 0},
                      DelayCase{"half speed, 0.62 s real", 0.5f, 31, 1},
                      DelayCase{"paused never fires", 0.0f, 200, 0}),
    NameByText{});

TEST_F(FrameOrder, RepeatingInvocationCanBeCancelledByName) {
  Probe& p = addProbe("p");
  // The first ping is due after 0.1 s and the others 0.1 s apart, so 0.52 s holds those at 0.1,
  // 0.2, 0.3, 0.4 and 0.5: five calls.
  p.invokeRepeating("Ping", 0.1f, 0.1f);
  for (int i = 0; i < 26; ++i) engine.step();  // 0.52 s
  EXPECT_EQ(p.calls, 5);
  EXPECT_TRUE(p.isInvoking("Ping"));
  p.cancelInvoke("Ping");
  // Another 0.4 s, long enough for about four more pings if the cancel had not worked.
  for (int i = 0; i < 20; ++i) engine.step();
  EXPECT_EQ(p.calls, 5);
  EXPECT_FALSE(p.isInvoking("Ping"));
}

TEST_F(FrameOrder, RoutineRunsOncePerFrameFromTheNextFrame) {
  Probe& p = addProbe("p");
  engine.step();
  take();
  int steps = 0;
  p.startRoutine([&] {
    probeLog().push_back("routine");
    // Done on the second step ends the routine, so the third frame below must leave steps at 2.
    return ++steps == 2 ? RoutineStep::Done : RoutineStep::Continue;
  });
  // Starting a routine does not run its first step; that waits for the next frame, between update
  // and late update.
  EXPECT_TRUE(take().empty());
  engine.step();
  EXPECT_EQ(take(), (Log{"p.fixed", "p.update", "routine", "p.late"}));
  engine.step();
  engine.step();
  EXPECT_EQ(steps, 2);
}

TEST_F(FrameOrder, RoutinesStartedByAStepRunFromTheNextFrameInOrder) {
  // The first step starts many routines (the list grows a lot while the step runs) and
  // then reads its own captures; the new routines run from the next frame, in the order
  // they were started, after those already there.
  Probe& p = addProbe("p");
  engine.step();
  take();
  // Large enough to make a growing list reallocate several times while the outer step is still
  // running.
  constexpr int kAdded = 300;
  int outerSteps = 0;
  // Two references: small enough to sit inside the step's own storage.
  p.startRoutine([&outerSteps, &self = p] {
    if (++outerSteps == 1)
      for (int k = 0; k < kAdded; ++k)
        self.startRoutine([k] {
          probeLog().push_back("added " + std::to_string(k));
          return RoutineStep::Done;
        });
    // Reads a capture after the loop has grown the list. If that growth had moved the running
    // step, this would go through storage that is no longer valid.
    probeLog().push_back("outer " + std::to_string(outerSteps));
    return outerSteps == 3 ? RoutineStep::Done : RoutineStep::Continue;
  });
  p.startRoutine([] {
    probeLog().push_back("second");
    return RoutineStep::Continue;
  });
  engine.step();
  // None of the added routines may show up in the frame that started them.
  EXPECT_EQ(take(), (Log{"p.fixed", "p.update", "outer 1", "second", "p.late"}));
  engine.step();
  Log expected{"p.fixed", "p.update", "outer 2", "second"};
  for (int k = 0; k < kAdded; ++k) expected.push_back("added " + std::to_string(k));
  expected.push_back("p.late");
  EXPECT_EQ(take(), expected);
  engine.step();
  // The added routines returned Done on their only step, so they are gone, and the two older ones
  // keep their order.
  EXPECT_EQ(take(), (Log{"p.fixed", "p.update", "outer 3", "second", "p.late"}));
  engine.step();
  // The outer routine ended with its third step; "second" never returns Done and goes on.
  EXPECT_EQ(take(), (Log{"p.fixed", "p.update", "second", "p.late"}));
}
TEST_F(FrameOrder, MissingReferenceEndsOnlyThatCallback) {
  Probe& broken = addProbe("broken");
  addProbe("fine");
  // Nothing sets other, so using it fails in each update of this probe.
  broken.onUpdateHook = [](Probe& self) { self.other->setName("never"); };
  LogCapture capture;
  engine.step();
  engine.step();
  Log log = take();
  // Two frames give two updates of the other probe and two late updates of the broken one: the
  // failure stops neither its neighbour nor its own later callbacks. Each failed update logs one
  // line.
  EXPECT_EQ(std::count(log.begin(), log.end(), "fine.update"), 2);
  EXPECT_EQ(std::count(log.begin(), log.end(), "broken.late"), 2);
  EXPECT_EQ(capture.lines().size(), 2u);
  EXPECT_TRUE(capture.contains("Probe.onUpdate on 'broken'"));
}

/// Notes the IK pass and what the clip had written by then.
class IkProbe : public Behaviour {
 public:
  Ref<GameObject> bone;
  void onAnimatorIk(int) override {
    // Whole centimetres keep the note free of float digits: 0.02 m reads as 2.
    probeLog().push_back("ik sees x=" + std::to_string(int(bone->transform().localPosition().x * 100)));
  }
};

/// Notes the GUI pass (after rendering) and the pose the animator left.
class GuiProbeModule : public EngineModule {
 public:
  Ref<GameObject> hand;
  void gui(Engine&) override {
    // The module belongs to the engine, not to the scene, so its object may be unset or already
    // gone when the pass runs.
    if (GameObject* h = hand.get())
      probeLog().push_back("gui sees y=" + std::to_string(int(std::lround(h->transform().position().y * 100))));
  }
};

TEST_F(FrameOrder, ClipsThenTheIkPassThenTheDrawingMoments) {
  auto& r = TypeRegistry::instance();
  // The registry is one instance for the whole process, so a repeated run of this test must not
  // add the type again.
  if (!r.find("IkProbe")) r.add<IkProbe>("IkProbe");
  // A clip moving "Shoulder" along x (1 m per second) with an event calling Ping at 0.02 s.
  auto clip = std::make_unique<AnimationClip>();
  ClipCurve slide;
  slide.path = "Shoulder";
  // Linear from 0 to 1 m over one second, so after the first frame of 0.02 s x is 0.02, the "x=2"
  // expected below.
  slide.keys = {{0.0f, {0, 0, 0, 0}, Interpolation::Linear}, {1.0f, {1, 0, 0, 0}, Interpolation::Linear}};
  clip->curves.push_back(slide);
  clip->events.push_back({0.02f, "Ping", {}});
  Probe& figure = addProbe("figure");
  // Has to be a child of the figure under this very name, since the curve finds its target by
  // path.
  GameObject& shoulder = scene.createObject("Shoulder", &figure.gameObject());
  GameObject& elbow = scene.createObject("Elbow", &shoulder);
  // With 0.3 m from shoulder to elbow and again to the wrist, the arm hangs to y = -0.6; unsolved,
  // the GUI pass would note y=-60.
  elbow.transform().setLocalPosition({0, -0.3f, 0});
  GameObject& wrist = scene.createObject("Wrist", &elbow);
  wrist.transform().setLocalPosition({0, -0.3f, 0});
  figure.gameObject().addComponent<ClipPlayer>().clip.set(engine.assets().add("Slide", std::move(clip)));
  Animator& animator = figure.gameObject().addComponent<Animator>();
  animator.rig.rightUpperArm = &shoulder;
  animator.rig.rightLowerArm = &elbow;
  animator.rig.rightHand = &wrist;
  figure.gameObject().addComponent<IkProbe>().bone = &shoulder;
  // The goal is set by a behaviour in the IK pass: the wrist is lifted to shoulder height.
  struct Lift : Behaviour {
    Ref<Animator> animator;
    void onAnimatorIk(int) override {
      // 0.6 m forward is the full length of the arm, so the goal is just within reach and the
      // solved wrist ends level with the shoulder, at y = 0.
      animator->setIkPosition(IkGoal::RightHand, animator->rig.rightUpperArm->transform().position() + Vec3{0, 0, 0.6f});
      animator->setIkPositionWeight(IkGoal::RightHand, 1.0f);
    }
  };
  if (!r.find("Lift")) r.add<Lift>("Lift");
  figure.gameObject().addComponent<Lift>().animator = &animator;
  engine.addModule(std::make_unique<GuiProbeModule>()).hand = &wrist;
  // Drops the create and enable notes of the setup, so the check starts with the frame.
  take();
  engine.step();
  // The clip advanced and fired its event after the late updates; the IK pass saw the
  // clip's pose of this frame; what is drawn afterwards shows the solved arm.
  EXPECT_EQ(take(), (Log{"figure.start", "figure.fixed", "figure.update", "figure.late",
                         "figure.ping", "ik sees x=2", "gui sees y=0"}));
}

TEST_F(FrameOrder, SceneLoadReplacesTheSceneAtTheEndOfTheFrame) {
  addProbe("old");
  engine.step();
  take();
  engine.loadScene("Probes");
  // The call only asks for the change; until the frame ends the current scene stays active.
  EXPECT_EQ(engine.activeSceneName(), "Test");
  engine.step();
  Log log = take();
  // The old scene finishes its frame, then goes, then the new one comes alive.
  ASSERT_GE(log.size(), 5u);
  EXPECT_EQ(log[0], "old.fixed");
  EXPECT_EQ(log[3], "old.disable");
  EXPECT_EQ(log[4], "old.destroy");
  EXPECT_EQ(engine.activeSceneName(), "Probes");
  // Goes through engine.scene(), because the fixture's own scene reference still names the scene
  // that was just replaced.
  EXPECT_NE(engine.scene().find("First"), nullptr);
}

TEST_F(FrameOrder, FailedSceneLoadKeepsTheCurrentScene) {
  addProbe("old");
  // Created before the load, because the error is reported while the step runs and not by
  // loadScene().
  LogCapture capture;
  engine.loadScene("BrokenReference");
  engine.step();
  EXPECT_EQ(engine.activeSceneName(), "Test");
  // The old objects survive too, so the new scene has to load successfully before the current one
  // is given up.
  EXPECT_NE(engine.scene().find("old"), nullptr);
  EXPECT_TRUE(capture.contains("refers to object id 99"));
}

}  // namespace
}  // namespace racer::test
