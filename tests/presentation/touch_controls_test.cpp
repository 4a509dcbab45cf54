// The on-screen driving controls feed the virtual axes: the joystick's dead zone and gain,
// the left / right buttons' ramp, the pedals, the pad triggers and buttons, and the
// steering mode switch.
#include <gtest/gtest.h>

#include "game/game_registry.h"
#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/ui_system.h"
#include "presentation/touch_controls.h"

namespace racer {
namespace {

// Checks how touch widgets and pad input become the "Horizontal" and "Vertical" axes, and how pad
// buttons fire the widgets' event triggers. The steering curve is tested alone as a pure function;
// the other tests build a small canvas, inject input, step the engine and read the axes. Input
// takes effect through a step, so each change is followed by at least one before its result is
// checked.
TEST(JoystickSteer, DeadZoneThenGainClampedToFullLock) {
  struct Case {
    float x, deadZone, sensitivity, steer;
  };
  // Travel beyond the dead zone is rescaled to the range left, multiplied by the gain and clamped,
  // keeping its sign. For x 0.55 and dead zone 0.1 that is 0.45 / 0.9 = 0.5, or 0.75 at gain 1.5.
  // For x 0.9 at gain 2 it is about 1.78, cut to 1. An x exactly on the dead zone's edge still
  // gives 0.
  const Case cases[] = {
      {0.0f, 0.1f, 1.0f, 0.0f},   {0.1f, 0.1f, 1.0f, 0.0f},   {-0.05f, 0.1f, 1.0f, 0.0f},
      {0.55f, 0.1f, 1.0f, 0.5f},  {-0.55f, 0.1f, 1.0f, -0.5f}, {1.0f, 0.1f, 1.0f, 1.0f},
      {0.55f, 0.1f, 1.5f, 0.75f}, {0.9f, 0.1f, 2.0f, 1.0f},   {-1.0f, 0.1f, 2.0f, -1.0f},
      {0.5f, 0.0f, 0.5f, 0.25f},  {1.7f, 0.2f, 1.0f, 1.0f},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(TouchControls::joystickSteer(c.x, c.deadZone, c.sensitivity), c.steer, 1e-5f)
        << "x " << c.x << " dead zone " << c.deadZone << " gain " << c.sensitivity;
}

// Builds the controls by hand on one canvas, with counters in place of the real nitro and camera
// actions. The engine member comes first, so it exists before the scene is made and the input and
// UI systems are fetched.
struct TouchControlsTest : ::testing::Test {
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    return c;
  }()};
  Scene& scene = engine.newScene("Touch");
  UiSystem& ui = UiSystem::get();
  Input& input = Input::get();
  TouchControls* controls = nullptr;
  int nitroDown = 0, nitroUp = 0, cameraClicks = 0;

  TouchControlsTest() {
    registerGameTypes();
    // At this size a reference pixel is one screen pixel, so touches can be injected at the same
    // coordinates the widgets are placed with.
    ui.setScreenSize({1280.0f, 720.0f});
    GameObject& canvas = scene.createObject("Canvas");
    canvas.addComponent<RectTransform>();
    canvas.addComponent<Canvas>();
    // Covers the whole canvas, so its children's positions from its bottom-left corner are also
    // screen positions. It carries no image of its own.
    GameObject& carInput = widget("Car Input", canvas, {640, 360}, {1280, 720}, false);
    controls = &carInput.addComponent<TouchControls>();
    controls->steerLeftButton = &widget("Left", carInput, {100, 100}, {120, 120});
    controls->steerRightButton = &widget("Right", carInput, {260, 100}, {120, 120});
    GameObject& stick = widget("Stick", carInput, {200, 200}, {240, 240});
    controls->joystick = &stick;
    // The stick is not a top-level parent, so widget ignores this centre and puts the knob in the
    // middle of the stick, where its anchored position is zero.
    controls->joystickKnob = &widget("Knob", stick, {120, 120}, {80, 80});
    controls->gasPedal = &widget("Gas", carInput, {1180, 120}, {120, 200});
    controls->brakePedal = &widget("Brake", carInput, {1040, 100}, {120, 160});
    GameObject& nitro = widget("Nitro Button", carInput, {1100, 320}, {100, 100});
    controls->nitroButton = &nitro;
    EventTrigger& t = nitro.addComponent<EventTrigger>();
    // The entries must exist before they are indexed below.
    t.triggers.resize(2);
    t.triggers[0].eventID = EventTriggerType::PointerDown;
    t.triggers[0].nativeCallbacks.push_back([this] { ++nitroDown; });
    t.triggers[1].eventID = EventTriggerType::PointerUp;
    t.triggers[1].nativeCallbacks.push_back([this] { ++nitroUp; });
    GameObject& camera = widget("Camera Switch Button", canvas, {1200, 650}, {80, 80});
    controls->cameraSwitchButton = &camera;
    EventTrigger& ct = camera.addComponent<EventTrigger>();
    ct.triggers.resize(1);
    ct.triggers[0].nativeCallbacks.push_back([this] { ++cameraClicks; });
    // Runs only once every widget is assigned, so the controls' first frame sees the complete set.
    engine.step();
  }
  // A widget placed by its centre in reference pixels from the bottom-left.
  GameObject& widget(const char* name, GameObject& parent, Vec2 centre, Vec2 size, bool image = true) {
    GameObject& o = scene.createObject(name, &parent);
    auto& r = o.addComponent<RectTransform>();
    // Under the canvas or "Car Input" a widget is anchored to the parent's bottom-left and uses
    // the given centre; under any other parent it is centred and the argument is unused.
    const bool top = parent.getComponent<Canvas>() || std::string(parent.name()) == "Car Input";
    r.anchorMin = r.anchorMax = top ? Vec2{0, 0} : Vec2{0.5f, 0.5f};
    r.anchoredPosition = top ? centre : Vec2::zero();
    r.sizeDelta = size;
    if (image) o.addComponent<UiImage>();
    return o;
  }
  // Has to find inactive objects too, because switching the steering mode hides some widgets. The
  // name must exist, as the result is dereferenced.
  GameObject& object(const char* name) { return *scene.findIncludingInactive(name); }
  float horizontal() { return input.getAxis("Horizontal"); }
  float vertical() { return input.getAxis("Vertical"); }
  void step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine.step();
  }
};

TEST_F(TouchControlsTest, SteeringButtonsRampToFullLockAndCentreOnRelease) {
  ui.pointerDown(object("Right"));
  step();
  EXPECT_GT(horizontal(), 0.0f);
  EXPECT_LT(horizontal(), 1.0f);  // 5 units/s: a ramp, not a jump
  // At 5 units/s and 0.02 s a frame each step adds about 0.1, so twenty frames are more than
  // enough to reach the limit.
  step(20);
  EXPECT_FLOAT_EQ(horizontal(), 1.0f);
  ui.pointerDown(object("Left"));  // both held: straight
  // One frame takes the axis from full lock to zero, so the ramp does not apply when the two
  // buttons cancel.
  step();
  EXPECT_FLOAT_EQ(horizontal(), 0.0f);
  ui.pointerUp(object("Right"));
  step(20);
  EXPECT_FLOAT_EQ(horizontal(), -1.0f);
  ui.pointerUp(object("Left"));
  // Release also centres within a single frame, straight from -1.
  step();
  EXPECT_FLOAT_EQ(horizontal(), 0.0f);
  EXPECT_FLOAT_EQ(input.getDeviceAxis("Horizontal"), 0.0f);  // the hardware axis stays out of it
}

TEST_F(TouchControlsTest, PedalsFeedVerticalAndBrakeWins) {
  ui.pointerDown(object("Gas"));
  step();
  EXPECT_FLOAT_EQ(vertical(), 1.0f);
  // Gas is still held here, so the result of -1 shows the brake overriding it rather than the two
  // summing to zero.
  ui.pointerDown(object("Brake"));
  step();
  EXPECT_FLOAT_EQ(vertical(), -1.0f);
  ui.pointerUp(object("Brake"));
  ui.pointerUp(object("Gas"));
  step();
  EXPECT_FLOAT_EQ(vertical(), 0.0f);
}

TEST_F(TouchControlsTest, JoystickFollowsTheFingerThatPressedIt) {
  // The mode switch swaps which steering widgets are active: the buttons go and the stick appears.
  controls->setJoystickSteering(true);
  step();
  EXPECT_FALSE(object("Left").activeSelf());
  EXPECT_TRUE(object("Stick").activeSelf());
  // The same touch id is used through to the end, since the stick follows the finger that began on
  // it.
  input.injectTouch(3, {200, 200}, TouchPhase::Began);  // the stick's centre
  step(2);
  EXPECT_FLOAT_EQ(horizontal(), 0.0f);
  controls->steeringDeadZone = 0.1f;
  controls->steeringSensitivity = 1.0f;
  // Full deflection is 110 px, so this 60.5 px offset is 0.55 of the travel and steers (0.55 -
  // 0.1) / 0.9 = 0.5. The knob check below expects the raw 60.5 px, because the dead zone shapes
  // the steering and not the knob.
  input.injectTouch(3, {200.0f + 0.55f * 110.0f, 200}, TouchPhase::Moved);
  step();
  EXPECT_NEAR(horizontal(), 0.5f, 1e-3f);
  EXPECT_NEAR(object("Knob").getComponent<RectTransform>()->anchoredPosition.x, 0.55f * 110.0f, 1e-3f);
  // The finger is now outside the stick's rect but keeps control of it, and the steering stops at
  // full lock.
  input.injectTouch(3, {-400, 200}, TouchPhase::Moved);  // far past the rim
  step();
  EXPECT_FLOAT_EQ(horizontal(), -1.0f);
  input.injectTouch(3, {-400, 200}, TouchPhase::Ended);
  step(2);
  EXPECT_FLOAT_EQ(horizontal(), 0.0f);
  EXPECT_EQ(object("Knob").getComponent<RectTransform>()->anchoredPosition, Vec2::zero());
}

TEST_F(TouchControlsTest, PadTriggersAndButtons) {
  // A pad axis keeps its value until it is set again. The vertical axis is right trigger minus
  // left: 1 - 0, then 1 - 1, then 0 - 1. Unlike the pedals, neither side wins.
  input.setPadAxis(PadAxis::RightTrigger, 1.0f);
  step();
  EXPECT_FLOAT_EQ(vertical(), 1.0f);
  input.setPadAxis(PadAxis::LeftTrigger, 1.0f);
  step();
  EXPECT_FLOAT_EQ(vertical(), 0.0f);  // both squeezed cancel
  input.setPadAxis(PadAxis::RightTrigger, 0.0f);
  step();
  EXPECT_FLOAT_EQ(vertical(), -1.0f);
  input.setPadAxis(PadAxis::LeftTrigger, 0.0f);
  input.setPadButton(PadButton::RightShoulder, true);
  // Three frames held must still count as one press, so the trigger fires on the change and not on
  // every frame.
  step(3);
  EXPECT_EQ(nitroDown, 1);
  EXPECT_EQ(nitroUp, 0);
  input.setPadButton(PadButton::RightShoulder, false);
  // Letting go of the shoulder and pressing North before the same step shows that the two buttons
  // are handled independently.
  input.setPadButton(PadButton::North, true);
  step(3);
  EXPECT_EQ(nitroUp, 1);
  EXPECT_EQ(cameraClicks, 1);
}

}  // namespace
}  // namespace racer
