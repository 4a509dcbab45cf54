// Named axes: key smoothing, raw values, and the separation of on-screen
// controls (virtual layer) from the hardware (device view).
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/startup/standard_engine.h"

namespace racer {
namespace {

constexpr float kTol = 1e-5f;

// Input without an Engine: update(dt) is the whole frame (events, then smoothing).
struct AxisSteps : ::testing::Test {
  Input input;
  struct Step {
    const char* what;
    std::vector<Key> down, up;
    float dt;
    float axis, raw;
  };
  void run(const std::vector<Step>& steps, const char* axisName = "Horizontal") {
    for (const Step& s : steps) {
      for (Key k : s.down) input.injectKeyDown(k);
      for (Key k : s.up) input.injectKeyUp(k);
      input.update(s.dt);
      EXPECT_NEAR(input.getAxis(axisName), s.axis, kTol) << s.what;
      EXPECT_NEAR(input.getAxisRaw(axisName), s.raw, kTol) << s.what;
    }
  }
};

TEST_F(AxisSteps, HeldKeyMovesTowardsItsTargetAtTheSensitivityAndStopsThere) {
  run({
      {"press D", {Key::D}, {}, 0.1f, 0.3f, 1.0f},
      {"still held", {}, {}, 0.2f, 0.9f, 1.0f},
      {"reaches 1 without overshooting", {}, {}, 0.1f, 1.0f, 1.0f},
      {"stays at 1", {}, {}, 0.5f, 1.0f, 1.0f},
  });
}

TEST_F(AxisSteps, ReleasedKeyFallsBackToZeroAtTheGravity) {
  run({
      {"hold right arrow to full", {Key::RightArrow}, {}, 1.0f, 1.0f, 1.0f},
      {"let go", {}, {Key::RightArrow}, 0.1f, 0.7f, 0.0f},
      {"falling", {}, {}, 0.2f, 0.1f, 0.0f},
      {"rests at 0, not below", {}, {}, 0.1f, 0.0f, 0.0f},
  });
}

TEST_F(AxisSteps, ReversingSnapsThroughZeroBeforeMovingTheOtherWay) {
  run({
      {"hold D to full", {Key::D}, {}, 1.0f, 1.0f, 1.0f},
      // Without the snap this would read 0.7 (1 - 0.3) on the way down.
      {"swap to A", {Key::A}, {Key::D}, 0.1f, -0.3f, -1.0f},
      {"towards -1", {}, {}, 0.1f, -0.6f, -1.0f},
      {"both held: target 0, gravity", {Key::D}, {}, 0.1f, -0.3f, 0.0f},
  });
}

TEST_F(AxisSteps, ArrowsAndWasdFeedTheVerticalAxis) {
  run({{"W", {Key::W}, {}, 1.0f, 1.0f, 1.0f},
       {"W and down arrow cancel", {Key::DownArrow}, {}, 0.1f, 0.7f, 0.0f},
       {"only down arrow", {}, {Key::W}, 0.1f, -0.3f, -1.0f}},
      "Vertical");
}

TEST(InputAxes, OnScreenControlsFeedTheVirtualLayerButNotTheDeviceView) {
  Input input;
  input.setVirtualAxis("Horizontal", -0.5f);
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.5f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), -0.5f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 0.0f);

  // A key at full travel is farther from 0 than the on-screen value: it wins in the
  // virtual layer and is all the device view sees.
  input.injectKeyDown(Key::D);
  input.update(1.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 1.0f);

  // An override replaces the virtual layer; the hardware still reads the key.
  input.setAxisOverride("Horizontal", -0.25f);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), -0.25f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Horizontal"), -0.25f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 1.0f);
  input.clearAxisOverride("Horizontal");
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 1.0f);
}

TEST(InputAxes, PadSticksUseADeadZoneAndPadYIsInvertedForVertical) {
  Input input;
  input.setPadAxis(PadAxis::LeftX, 0.1f);  // inside the dead zone
  input.setPadAxis(PadAxis::LeftY, 0.8f);  // stick pulled back (pads report down as +)
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 0.0f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Vertical"), -0.8f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Vertical"), -0.8f);
}

TEST(InputAxes, RawMouseAxesAreThisFramesMovementOnly) {
  Input input;
  input.injectMouseDelta({6, -2});
  input.injectMouseDelta({4, -3});
  input.injectScroll(2);
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), 1.0f);  // 10 px × 0.1
  EXPECT_FLOAT_EQ(input.getDeviceAxisRaw("Mouse Y"), -0.5f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.2f);  // the wheel is not smoothed
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getAxisRaw("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
}

TEST(InputAxes, SmoothedMouseAxesSpreadTheSameMovementOverFrames) {
  Input input;
  input.injectMouseDelta({50, -20});
  input.update(0.02f);
  const float first = input.getAxis("Mouse X");
  EXPECT_GT(first, 0.0f);
  EXPECT_LT(first, 5.0f);  // below the raw 5 of this frame
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Mouse X"), first);
  float sumX = first, sumY = input.getAxis("Mouse Y");
  for (int i = 0; i < 60; ++i) {
    input.update(0.02f);
    EXPECT_EQ(input.getAxisRaw("Mouse X"), 0.0f);
    sumX += input.getAxis("Mouse X");
    sumY += input.getAxis("Mouse Y");
  }
  // A look that adds up the smoothed values turns as far as the raw movement says.
  EXPECT_NEAR(sumX, 5.0f, 1e-3f);
  EXPECT_NEAR(sumY, -2.0f, 1e-3f);
  EXPECT_NEAR(input.getAxis("Mouse X"), 0.0f, 1e-4f);

  // A frame of no length (the very first) passes the movement on at once.
  Input fresh;
  fresh.injectMouseDelta({10, 0});
  fresh.update(0.0f);
  EXPECT_FLOAT_EQ(fresh.getAxis("Mouse X"), 1.0f);
}

// A 1000x500 screen: the stick's full travel is 0.12 × 500 = 60 px.
TEST(InputAxes, TouchMoveLookSplitsTheScreenIntoAStickAndALook) {
  Input input;
  input.setScreenSize({1000, 500});
  input.setTouchClaimTest([](Vec2 p) { return p.x > 950; });  // a button at the right edge
  input.setTouchMoveLook(true);
  auto frame = [&] { input.update(0.02f); };

  input.injectTouch(1, {200, 200}, TouchPhase::Began);
  input.injectTouch(2, {800, 200}, TouchPhase::Began);
  input.injectTouch(3, {970, 100}, TouchPhase::Began);
  frame();
  EXPECT_TRUE(input.touchStick().active);
  EXPECT_EQ(input.lookFinger(), 2);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);

  input.injectTouch(1, {230, 200}, TouchPhase::Moved);
  input.injectTouch(2, {820, 190}, TouchPhase::Moved);
  input.injectTouch(3, {900, 100}, TouchPhase::Moved);  // the button's finger: neither
  input.injectTouch(4, {100, 100}, TouchPhase::Began);  // a second left finger: no new stick
  frame();
  EXPECT_NEAR(input.getAxis("Horizontal"), 0.5f, kTol);
  EXPECT_NEAR(input.getAxisRaw("Horizontal"), 0.5f, kTol);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 0.0f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 0.0f);  // an on-screen control, not a device
  EXPECT_NEAR(input.getAxisRaw("Mouse X"), 2.0f, kTol);     // 20 px × 0.1, the look finger only
  EXPECT_NEAR(input.getAxisRaw("Mouse Y"), -1.0f, kTol);
  EXPECT_EQ(input.mouseDelta(), Vec2::zero());              // the real mouse did not move

  input.injectTouch(1, {200, 400}, TouchPhase::Moved);  // far past the full travel, upwards
  frame();
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
  EXPECT_NEAR(input.getAxis("Vertical"), 1.0f, kTol);
  EXPECT_EQ(input.getAxisRaw("Mouse X"), 0.0f);  // the look finger held still

  input.injectTouch(1, {200, 400}, TouchPhase::Ended);
  input.injectTouch(2, {820, 190}, TouchPhase::Ended);
  frame();
  frame();
  EXPECT_FALSE(input.touchStick().active);
  EXPECT_EQ(input.lookFinger(), -1);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 0.0f);

  // Off: fingers are only touches again.
  input.setTouchMoveLook(false);
  input.injectTouch(5, {200, 200}, TouchPhase::Began);
  input.injectTouch(5, {260, 200}, TouchPhase::Moved);
  frame();
  frame();
  EXPECT_FALSE(input.touchStick().active);
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
}

TEST(InputAxes, CursorLockAndTouchMoveLookEndWithTheScene) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  engine.newScene("Viewer");
  Input& input = Input::get();
  input.setCursorLocked(true);
  input.setTouchMoveLook(true);
  EXPECT_TRUE(input.cursorLocked());
  engine.newScene("Garage");
  EXPECT_FALSE(input.cursorLocked());
  EXPECT_FALSE(input.touchMoveLook());
}

TEST(InputAxes, UnknownAxisReadsZeroAndIsReportedOnce) {
  LogCapture log;
  Input input;
  EXPECT_EQ(input.getAxis("Steering"), 0.0f);
  EXPECT_EQ(input.getAxisRaw("Steering"), 0.0f);
  EXPECT_EQ(log.count("there is no input axis named 'Steering'"), 1);
}

TEST(InputAxes, EngineSmoothsWithTheFrameTimeAndDropsOnScreenValuesWithTheScene) {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  engine.newScene("Drive");
  Input& input = Input::get();
  input.injectKeyDown(Key::D);
  input.setVirtualAxis("Vertical", 1.0f);
  engine.step();  // the first frame has no previous frame length to smooth with
  EXPECT_FLOAT_EQ(input.getAxis("Horizontal"), 0.0f);
  for (int i = 0; i < 5; ++i) engine.step();
  EXPECT_NEAR(input.getAxis("Horizontal"), 5 * 0.02f * 3.0f, kTol);
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 1.0f);
  engine.newScene("Next");  // the on-screen controls went with the old scene
  EXPECT_FLOAT_EQ(input.getAxis("Vertical"), 0.0f);
}

}  // namespace
}  // namespace racer
