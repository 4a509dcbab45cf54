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

TEST(InputAxes, MouseAxesAreThisFramesMovementOnly) {
  Input input;
  input.injectMouseDelta({6, -2});
  input.injectMouseDelta({4, -3});
  input.injectScroll(2);
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 1.0f);  // 10 px × 0.1
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Mouse Y"), -0.5f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.2f);
  input.update(0.02f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse X"), 0.0f);
  EXPECT_FLOAT_EQ(input.getAxis("Mouse ScrollWheel"), 0.0f);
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
