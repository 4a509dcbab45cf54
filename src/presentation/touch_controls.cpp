/*
 * Turns widget presses, the virtual stick and pad triggers into two axis values each frame.
 * onStart hooks the widgets, whose press and release callbacks only set held flags; onUpdate reads
 * those flags, derives steering and pedals and hands both to Input. followJoystick also remembers
 * which pointer holds the stick, and setJoystickSteering clears the steering state whenever the
 * mode is set. onDisable withdraws both axes.
 */
#include "presentation/touch_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace racer {

RACER_REFLECT_IMPL(TouchControls)

float TouchControls::joystickSteer(float x, float deadZone, float sensitivity) {
  // The cap of 0.9 keeps the divisor 1 - dz at 0.1 or more.
  const float dz = mathf::clamp(deadZone, 0.0f, 0.9f);
  const float a = std::fabs(mathf::clamp(x, -1.0f, 1.0f));
  if (a <= dz) return 0.0f;
  // Travel past the dead zone is rescaled to start at 0, so steering doesn't jump at its edge: x
  // 0.56 with dead zone 0.12 and gain 1.2 gives 0.44 / 0.88 * 1.2 = 0.6.
  const float v = (a - dz) / (1.0f - dz) * sensitivity;
  return std::copysign(std::min(v, 1.0f), x);
}

void TouchControls::setJoystickSteering(bool on) {
  steeringMode = on ? SteeringMode::Joystick : SteeringMode::Buttons;
  // Dropping the held flags keeps a press begun in one mode from steering on in the other.
  leftHeld_ = rightHeld_ = joystickHeld_ = false;
  joystickPointer_.reset();
  steering_ = 0.0f;
  showSteeringMode();
}

void TouchControls::hook(GameObject* object, bool* held) {
  if (!object) return;
  EventTrigger* trigger = object->getComponent<EventTrigger>();
  if (!trigger) trigger = &object->addComponent<EventTrigger>();
  const Ref<TouchControls> self(this);
  EventTrigger::Entry down;
  down.eventID = EventTriggerType::PointerDown;
  // `held` points into this component, so each callback tests its Ref first; without that, a
  // trigger outliving the controls would write to freed memory.
  down.nativeCallbacks.push_back([self, held] { if (self) *held = true; });
  EventTrigger::Entry up;
  up.eventID = EventTriggerType::PointerUp;
  up.nativeCallbacks.push_back([self, held] { if (self) *held = false; });
  trigger->triggers.push_back(std::move(down));
  trigger->triggers.push_back(std::move(up));
}

void TouchControls::showSteeringMode() {
  const bool stick = steeringMode == SteeringMode::Joystick;
  if (steerLeftButton) steerLeftButton->setActive(!stick);
  if (steerRightButton) steerRightButton->setActive(!stick);
  if (joystick) joystick->setActive(stick);
}

void TouchControls::onStart() {
  hook(steerLeftButton, &leftHeld_);
  hook(steerRightButton, &rightHeld_);
  hook(gasPedal, &gasHeld_);
  hook(brakePedal, &brakeHeld_);
  hook(joystick, &joystickHeld_);
  showSteeringMode();
}

void TouchControls::onDisable() {
  if (Input* input = context().findModule<Input>()) {
    input->clearVirtualAxis("Horizontal");
    input->clearVirtualAxis("Vertical");
  }
}

float TouchControls::followJoystick() {
  const Input& input = context().module<Input>();
  UiSystem* ui = context().findModule<UiSystem>();
  if (!ui || !joystick) return 0.0f;
  const auto base = ui->screenRect(*joystick);
  if (!base) return 0.0f;
  // Which pointer holds the stick: the one on it when it was pressed.
  if (joystickHeld_ && !joystickPointer_) {
    // The finger is remembered by id, so a second one on a pedal doesn't move the stick. The mouse
    // is taken only when no touch on the stick qualifies.
    for (const Touch& t : input.touches())
      if (!joystickPointer_ && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled &&
          ui->widgetAt(t.position) == joystick.get())
        joystickPointer_ = t.fingerId;
    if (!joystickPointer_ && input.getMouseButton(0)) joystickPointer_ = -1;
  }
  std::optional<Vec2> at;
  if (joystickPointer_) {
    if (*joystickPointer_ < 0) {
      if (input.getMouseButton(0) || input.getMouseButtonUp(0)) at = input.mousePosition();
    } else {
      for (const Touch& t : input.touches())
        if (t.fingerId == *joystickPointer_) at = t.position;
    }
  }
  // Forgetting the pointer on release lets the next press choose its own finger.
  if (!joystickHeld_ || !at) {
    joystickPointer_.reset();
    if (joystickKnob) joystickKnob->getComponent<RectTransform>()->anchoredPosition = Vec2::zero();
    return 0.0f;
  }
  float scale = 1.0f;
  if (const Canvas* c = joystick->getComponentInParent<Canvas>()) scale = ui->canvasScale(*c);
  // The pointer is in screen pixels, the radius in canvas units: 110 at scale 2 is 220 pixels, so
  // a 110 pixel drag gives 0.5. The floor of 1 avoids dividing by zero.
  const float radius = std::max(1.0f, joystickRadius * scale);
  Vec2 offset = (*at - base->center()) / radius;
  if (offset.length() > 1.0f) offset = offset / offset.length();
  if (joystickKnob)
    if (auto* r = joystickKnob->getComponent<RectTransform>()) r->anchoredPosition = offset * joystickRadius;
  return joystickSteer(offset.x, steeringDeadZone, steeringSensitivity);
}

void TouchControls::onUpdate() {
  Input& input = context().module<Input>();
  const float dt = Time::unscaledDeltaTime();
  if (steeringMode == SteeringMode::Joystick) {
    steering_ = followJoystick();
  } else {
    const float target = (rightHeld_ ? 1.0f : 0.0f) - (leftHeld_ ? 1.0f : 0.0f);
    // Reversing the direction goes through the centre at once.
    if (target * steering_ < 0.0f || target == 0.0f) steering_ = 0.0f;
    // At 5 units/s a 0.02 s frame adds 0.1, reaching full lock in 0.2 s. The unscaled frame time
    // keeps this ramp independent of the time scale.
    steering_ = mathf::moveTowards(steering_, target, buttonSteerSpeed * dt);
  }
  pedals_ = brakeHeld_ ? -1.0f : gasHeld_ ? 1.0f : 0.0f;
  auto trigger = [&](PadAxis a) {
    const float v = input.padAxis(a);
    // With a dead zone of 0.08, a trigger at 0.54 gives 0.46 / 0.92 = 0.5.
    return v > padTriggerDeadZone ? (v - padTriggerDeadZone) / (1.0f - padTriggerDeadZone) : 0.0f;
  };
  const float pad = trigger(PadAxis::RightTrigger) - trigger(PadAxis::LeftTrigger);
  // The comparison is strict, so a tie leaves the on-screen pedal in charge: brake held against a
  // full right trigger stays at -1.
  if (std::fabs(pad) > std::fabs(pedals_)) pedals_ = pad;
  input.setVirtualAxis("Horizontal", steering_);
  input.setVirtualAxis("Vertical", pedals_);

  UiSystem* ui = context().findModule<UiSystem>();
  if (!ui) return;
  if (nitroButton) {
    if (input.getPadButtonDown(padNitroButton)) ui->pointerDown(*nitroButton);
    if (input.getPadButtonUp(padNitroButton)) ui->pointerUp(*nitroButton);
  }
  if (cameraSwitchButton && input.getPadButtonDown(padCameraButton)) ui->click(*cameraSwitchButton);
}

}  // namespace racer
