// The free-flying and walking viewers: speeds, modifier keys, pitch limits, the cursor lock.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/startup/standard_engine.h"
#include "props/camera_move.h"
#include "props/character_control.h"

namespace racer {
namespace {

struct Viewers : ::testing::Test {
  Viewers() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Viewers");
  Input& input = Input::get();

  // Presses the keys and runs one frame with them down. They stay down until `injectKeyUp`, so a
  // caller that measures movement afterwards does so with the keys already in effect.
  void hold(std::initializer_list<Key> keys) {
    for (Key k : keys) input.injectKeyDown(k);
    engine.step();  // the keys take effect at the start of this frame
  }
  void frames(int n) {
    for (int i = 0; i < n; ++i) engine.step();
  }
};

// ---- CameraMove ----------------------------------------------------------------------------

struct FreeCamera : Viewers {
  CameraMove* move = nullptr;
  FreeCamera() {
    GameObject& cam = scene.createObject("Free Camera");
    move = &cam.addComponent<CameraMove>();
    // The first frame lets the component start; the cursor test relies on the lock that this
    // brings.
    frames(1);
  }
  Vec3 position() const { return move->transform().position(); }
};

TEST_F(FreeCamera, ShiftFliesFastControlSlowAndShiftWins) {
  // The normal speed is 10 m/s, tripled by Shift and quartered by Control. With both held the
  // result is 30, not 10 × 3 / 4 = 7.5.
  struct Case {
    std::vector<Key> keys;
    float metresPerSecond;
  };
  const Case cases[] = {{{}, 10.0f},
                        {{Key::LeftShift}, 30.0f},
                        {{Key::RightShift}, 30.0f},
                        {{Key::LeftControl}, 2.5f},
                        {{Key::RightControl}, 2.5f},
                        {{Key::LeftShift, Key::RightControl}, 30.0f}};
  input.setAxisOverride("Vertical", 1.0f);
  for (const Case& c : cases) {
    for (Key k : c.keys) input.injectKeyDown(k);
    // This frame brings the new keys into effect, and the next one is measured. At 30 m/s it
    // should cover 30 × 0.02 = 0.6 m.
    engine.step();
    const Vec3 before = position();
    engine.step();
    EXPECT_NEAR(Vec3::distance(before, position()), c.metresPerSecond * 0.02f, 1e-4f) << c.keys.size();
    // Keys left down would carry over into the next case: a held Shift would turn the 2.5 expected
    // for Control into 30.
    for (Key k : c.keys) input.injectKeyUp(k);
  }
}

TEST_F(FreeCamera, FliesAlongItsViewAndClimbsAlongItsOwnUp) {
  // Looking straight down turns all forward flight into height: 10 × 0.02 = 0.2 m lower each
  // frame, with nothing sideways.
  move->setView(0.0f, -90.0f);  // straight down
  input.setAxisOverride("Vertical", 1.0f);
  frames(1);
  Vec3 before = position();
  frames(1);
  const Vec3 step = position() - before;
  EXPECT_NEAR(step.y, -0.2f, 1e-4f);
  EXPECT_NEAR(std::hypot(step.x, step.z), 0.0f, 1e-4f);

  input.clearAxisOverride("Vertical");
  // With a level view the camera's own up is the world's up, so the whole climb shows in y. At 4
  // m/s that is 0.08 m a frame; the Shift factor would make it 0.24.
  move->setView(0.0f, 0.0f);
  hold({Key::Q, Key::LeftShift});  // climbing ignores the speed factor
  before = position();
  frames(1);
  EXPECT_NEAR(position().y - before.y, 4.0f * 0.02f, 1e-4f);
}

TEST_F(FreeCamera, PitchStopsAtTheLimitAndTurnsBackAtOnce) {
  input.setAxisOverride("Mouse Y", 10.0f);  // 18 degrees a frame
  frames(20);
  EXPECT_FLOAT_EQ(move->pitch(), 90.0f);
  // The stored pitch itself is clamped. Had the 20 frames of 18 degrees been added up, this small
  // step back would still leave the view at 90.
  input.setAxisOverride("Mouse Y", -1.0f);
  frames(1);
  EXPECT_NEAR(move->pitch(), 90.0f - 1.8f, 1e-3f) << "no wound-up excess to undo";
  input.setAxisOverride("Mouse Y", -10.0f);
  frames(20);
  EXPECT_FLOAT_EQ(move->pitch(), -90.0f);
  // Positive pitch looks up.
  move->setView(0.0f, 30.0f);
  // A mouse override still in force would turn the view away from the 30 degrees just set. Their
  // sine is 0.5, hence the bound of 0.49.
  input.clearAxisOverride("Mouse Y");
  frames(1);
  EXPECT_GT(move->transform().forward().y, 0.49f);
}

TEST_F(FreeCamera, StartsWithTheCursorLockAndEndTogglesIt) {
  EXPECT_TRUE(input.cursorLocked());
  hold({Key::End});
  EXPECT_FALSE(input.cursorLocked());
  // The lock toggles on a new press, so the key has to come up before it can count again.
  input.injectKeyUp(Key::End);
  frames(1);
  hold({Key::End});
  EXPECT_TRUE(input.cursorLocked());
}

// ---- CharacterControl ----------------------------------------------------------------------

struct Walker : Viewers {
  CharacterControl* walk = nullptr;
  GameObject* cam = nullptr;
  Walker() {
    GameObject& body = scene.createObject("Walker");
    body.addComponent<CharacterController>();
    // The camera hangs under the body: the mouse turns the body left and right, while the pitch
    // goes into the camera's local rotation.
    cam = &scene.createObject("Camera", &body);
    walk = &body.addComponent<CharacterControl>();
    frames(1);
  }
};

TEST_F(Walker, WalksAtItsSpeedOnADiagonalAndFasterWithLeftShiftOnly) {
  struct Case {
    float h, v;
    Key key;
    float speed;
  };
  // A diagonal of (1, 1) is about 1.41 long but is held to full speed, while half input stays at
  // half speed: long input is shortened and short input is not stretched.
  for (Case c : {Case{0, 1, Key::None, 10}, Case{1, 1, Key::None, 10}, Case{-1, 1, Key::None, 10},
                 Case{0.5f, 0, Key::None, 5}, Case{1, 1, Key::LeftShift, 16}, Case{0, 1, Key::RightShift, 10}}) {
    input.setAxisOverride("Horizontal", c.h);
    input.setAxisOverride("Vertical", c.v);
    if (c.key != Key::None) input.injectKeyDown(c.key);
    frames(1);
    EXPECT_NEAR(walk->lastVelocity().length(), c.speed, 1e-4f) << c.h << ", " << c.v;
    // Released so that Left Shift does not speed up the case after it.
    if (c.key != Key::None) input.injectKeyUp(c.key);
  }
}

TEST_F(Walker, TurnsItsBodyAndPitchesItsCameraWithAWoundUpLimit) {
  EXPECT_TRUE(input.cursorLocked());
  input.setAxisOverride("Mouse X", 1.0f);  // 2 degrees a frame
  frames(10);
  EXPECT_NEAR(walk->transform().rotation().eulerAngles().y, 20.0f, 1e-3f);
  input.clearAxisOverride("Mouse X");

  input.setAxisOverride("Mouse Y", -10.0f);  // 20 degrees of downward pitch a frame
  frames(5);
  // Here positive pitch looks down, the reverse of the free camera. 5 × 20 = 100 is stored in
  // full, and only the angle given to the camera stops at 70.
  EXPECT_NEAR(walk->pitch(), 100.0f, 1e-3f) << "the pitch itself is not clamped";
  EXPECT_NEAR(cam->transform().localRotation().eulerAngles().x, 70.0f, 1e-3f);
  input.setAxisOverride("Mouse Y", 10.0f);
  frames(1);  // 80: still past the limit, the view does not move yet
  EXPECT_NEAR(cam->transform().localRotation().eulerAngles().x, 70.0f, 1e-3f);
  frames(1);  // 60
  EXPECT_NEAR(cam->transform().localRotation().eulerAngles().x, 60.0f, 1e-3f);
}

}  // namespace
}  // namespace racer
