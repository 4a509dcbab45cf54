// The showroom orbit camera: pitch limits, drags and the short-release rule.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/gui_event.h"
#include "presentation/orbit_camera.h"

namespace racer::test {
namespace {

// Feeds hand-built mouse events and input values to an orbit camera, steps the engine, and reads
// back its angles, pose and drag flag. Mouse events go straight to the component through gui(),
// while axes and touches go through Input and are followed by a step. The members initialise in
// declaration order, which the references rely on: engine, scene, objects, component. The drag
// flag is static, so it belongs to the class and not to the fixture's camera.
struct Orbit : ::testing::Test {
  StandardEngine engine{[] {
    registerGameTypes();
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Showroom");
  GameObject& car = scene.createObject("Car");
  GameObject& cam = scene.createObject("Camera");
  OrbitCamera& orbit = cam.addComponent<OrbitCamera>();

  Orbit() {
    car.transform().setPosition({0, 1, 0});
    cam.transform().setRotation(Quat::euler(10, 30, 0));
    orbit.target = car;
  }
  void gui(GuiEventType type, Vec2 at) {
    GuiEvent e;
    e.type = type;
    e.mousePosition = at;
    orbit.onGui(e);
  }
  void drag(Vec2 from, Vec2 to) {
    gui(GuiEventType::MouseDown, from);
    gui(GuiEventType::MouseDrag, to);
    gui(GuiEventType::MouseUp, to);
  }
};

TEST_F(Orbit, PlacesTheCameraOnItsOrbitLookingAtTheTarget) {
  engine.step();
  EXPECT_NEAR(orbit.yaw(), 30, 1e-3);
  EXPECT_NEAR(orbit.pitch(), 10, 1e-3);
  const Vec3 toCar = car.transform().position() - cam.transform().position();
  EXPECT_NEAR(toCar.length(), 10.0f, 1e-3);
  EXPECT_NEAR(Vec3::angle(cam.transform().forward(), toCar), 0.0f, 0.01f);
}

TEST_F(Orbit, StandsStillWithoutRotationSpeedAndCirclesWithIt) {
  engine.step();
  engine.step();
  EXPECT_NEAR(orbit.yaw(), 30, 1e-3);
  orbit.rotationSpeed = 1.0f;
  engine.step();  // 1 × 0.02 s × 250 × 0.02
  EXPECT_NEAR(orbit.yaw(), 30.1f, 1e-3);
}

TEST_F(Orbit, PitchStaysWithinItsLimitsHoweverFarTheDrag) {
  engine.step();
  Input& input = Input::get();
  gui(GuiEventType::MouseDown, {0, 0});
  // No MouseUp follows, so the drag stays on while the axis override turns the camera.
  gui(GuiEventType::MouseDrag, {0, 100});
  ASSERT_TRUE(OrbitCamera::isDrag);
  for (float my : {-50.0f, 50.0f}) {  // dragging down raises the pitch, up lowers it
    input.setAxisOverride("Mouse Y", my);
    for (int i = 0; i < 20; ++i) engine.step();
    EXPECT_FLOAT_EQ(orbit.pitch(), my < 0 ? 80.0f : -20.0f);
  }
  input.clearAllOverrides();
}

TEST_F(Orbit, ClampAngleWrapsOnceThenClamps) {
  // At most one turn is added or removed before clamping: -400 becomes -40 and clamps to -20,
  // while 725 becomes 365, still out of range, and clamps to 80.
  struct Case {
    float angle, expected;
  } cases[] = {{-370, -10}, {370, 10}, {-20, -20}, {100, 80}, {-400, -20}, {725, 80}};
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(OrbitCamera::clampAngle(c.angle, -20, 80), c.expected) << c.angle;
}

TEST_F(Orbit, ShortReleasesEndTheDragAtOnceLongOnesCoast) {
  engine.step();
  // The axes count separately: {4, 100} is a long drag yet ends at once because x moved just 4,
  // while {5, 5} is enough to coast.
  struct Case {
    Vec2 to;
    bool coasts;
  } cases[] = {
      {{4, 100}, false}, {{100, 4}, false}, {{4, 4}, false}, {{5, 5}, true}, {{60, 80}, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.to.x << "," << c.to.y);
    drag({0, 0}, c.to);
    EXPECT_EQ(OrbitCamera::isDrag, c.coasts);
    engine.step();  // the counter's first call is 0.02 s after the release
    engine.step();
    EXPECT_FALSE(OrbitCamera::isDrag);
  }
}

TEST_F(Orbit, ASecondFingerEndsADrag) {
  Input& input = Input::get();
  input.setMobilePlatform(true);
  engine.step();
  // The finger goes in as a touch and its drag as GUI events, because the test needs both a
  // running drag and a touch count.
  input.injectTouch(0, {100, 100}, TouchPhase::Began);
  engine.step();
  gui(GuiEventType::MouseDown, {100, 100});
  gui(GuiEventType::MouseDrag, {120, 100});
  ASSERT_TRUE(OrbitCamera::isDrag);
  input.injectTouch(1, {300, 100}, TouchPhase::Began);
  engine.step();
  EXPECT_FALSE(OrbitCamera::isDrag);
  input.setMobilePlatform(false);
}

TEST_F(Orbit, WithoutATargetTheCameraKeepsItsPose) {
  // Cleared before the first step, so the camera has not yet been placed on an orbit, and exact
  // equality shows that its position was left alone.
  orbit.target = nullptr;
  cam.transform().setPosition({3, 4, 5});
  engine.step();
  engine.step();
  EXPECT_EQ(cam.transform().position(), Vec3({3, 4, 5}));
}

}  // namespace
}  // namespace racer::test
