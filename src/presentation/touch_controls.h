#pragma once
// TouchControls: the on-screen driving controls, the behaviour on "Car Input" (whose
// presence tells the car and the race camera that this is touch play). It feeds the input
// layer's virtual axes every frame:
//   "Horizontal"  left / right buttons (ramping at buttonSteerSpeed) or a virtual joystick
//                 (dead zone, then gain), chosen by steeringMode (the pause window's toggle
//                 calls setJoystickSteering);
//   "Vertical"    gas pedal +1, brake pedal -1 (brake wins when both are held), or a game
//                 pad's triggers (right gas, left brake) when they are pressed further.
// Game pad buttons press the on-screen ones: nitro (held, so the car's own press and
// release entries on "Nitro Button" run) and the view switch (a click on "Camera Switch
// Button"). The pads' left stick steers through the input layer itself.
#include <optional>

#include "platform/input/input_settings.h"
#include "platform/json/enum_names.h"
#include "platform/math/vec2.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

enum class SteeringMode { Buttons, Joystick };
RACER_ENUM_NAMES(SteeringMode, "Buttons", "Joystick")

class TouchControls : public Behaviour {
 public:
  SteeringMode steeringMode = SteeringMode::Buttons;
  float steeringSensitivity = 1.2f;  ///< joystick gain after the dead zone (0.1..3)
  float steeringDeadZone = 0.12f;    ///< joystick travel that steers nothing (fraction of the radius, 0..0.9)
  float buttonSteerSpeed = 5.0f;     ///< left / right buttons: steering change per second (units/s, > 0)
  float joystickRadius = 110.0f;     ///< knob travel at full lock (canvas px, > 0)
  Ref<GameObject> steerLeftButton;
  Ref<GameObject> steerRightButton;
  Ref<GameObject> joystick;          ///< the joystick's base (a widget with an EventTrigger)
  Ref<GameObject> joystickKnob;      ///< moved with the finger (a child of the base)
  Ref<GameObject> gasPedal;
  Ref<GameObject> brakePedal;
  Ref<GameObject> nitroButton;       ///< "Nitro Button"
  Ref<GameObject> cameraSwitchButton;  ///< "Camera Switch Button"
  PadButton padNitroButton = PadButton::RightShoulder;  ///< held: nitro
  PadButton padCameraButton = PadButton::North;         ///< pressed: switch the view
  float padTriggerDeadZone = 0.08f;  ///< trigger travel that does nothing (0..1)

  /// The pause window's toggle: true steers with the joystick, false with the buttons.
  void setJoystickSteering(bool on);
  /// The joystick's steering for a horizontal knob offset x (-1..1 of the radius).
  static float joystickSteer(float x, float deadZone, float sensitivity);

  void onStart() override;
  void onUpdate() override;
  void onDisable() override;

  float steering() const { return steering_; }
  float pedals() const { return pedals_; }

  template <class V>
  void reflect(V& v) {
    v("steeringMode", steeringMode)("steeringSensitivity", steeringSensitivity)(
        "steeringDeadZone", steeringDeadZone)("buttonSteerSpeed", buttonSteerSpeed)(
        "joystickRadius", joystickRadius)("steerLeftButton", steerLeftButton)(
        "steerRightButton", steerRightButton)("joystick", joystick)("joystickKnob", joystickKnob)(
        "gasPedal", gasPedal)("brakePedal", brakePedal)("nitroButton", nitroButton)(
        "cameraSwitchButton", cameraSwitchButton)("padNitroButton", padNitroButton)(
        "padCameraButton", padCameraButton)("padTriggerDeadZone", padTriggerDeadZone);
  }
  RACER_REFLECT()

 private:
  void hook(GameObject* object, bool* held);
  void showSteeringMode();
  float followJoystick();

  bool leftHeld_ = false, rightHeld_ = false, gasHeld_ = false, brakeHeld_ = false;
  bool joystickHeld_ = false;
  std::optional<int> joystickPointer_;  // finger id, or -1 for the mouse
  float steering_ = 0.0f;
  float pedals_ = 0.0f;
};

}  // namespace racer
