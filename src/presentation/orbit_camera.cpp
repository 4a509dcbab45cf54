/*
 * Turns a drag, or slow automatic motion, into a yaw and a pitch and places the camera round its
 * target from those two angles. GUI events only decide whether a drag is on, through the static
 * isDrag; onLateUpdate() reads that flag, changes the angles from touch, mouse or time, clamps the
 * pitch and calls place(). A long release starts a repeating counter that clears the flag later.
 */
#include "presentation/orbit_camera.h"

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"
#include "platform/ui/gui_event.h"

namespace racer {

RACER_REFLECT_IMPL(OrbitCamera)

namespace {

constexpr const char* kCounter = "StartCounting";

Input* input(const Component& c) { return c.context().findModule<Input>(); }

bool mobile(const Component& c) {
  const Input* in = input(c);
  return in && in->isMobilePlatform();
}

bool twoFingers(const Component& c) {
  const Input* in = input(c);
  return in && in->isMobilePlatform() && in->touchCount() >= 2;
}

}  // namespace

// With limits -20 and 80, an angle of 400 wraps to 40 and passes, while 350 is inside the turn, is
// not wrapped and clamps to 80.
float OrbitCamera::clampAngle(float angle, float min, float max) {
  if (angle < -360.0f) angle += 360.0f;
  if (angle > 360.0f) angle -= 360.0f;
  return std::clamp(angle, min, max);
}

// Adds the delta time per call, not the repeat period: at 0.016 s the first call already passes
// 0.01, at 0.004 s it takes the third.
void OrbitCamera::coastTick() {
  counter_ += Time::deltaTime();
  if (counter_ > kCoastTime) isDrag = false;
}

void OrbitCamera::place() {
  rotation_ = Quat::euler(y_, x_, 0.0f);
  // Stepping back along the rotated z axis keeps the target straight ahead. With both angles 0 and
  // distance 10 the camera stands at the target's z - 10.
  position_ = target->transform().position() + rotation_ * Vec3{0.0f, 0.0f, -distance};
  transform().setRotation(rotation_);
  transform().setPosition(position_);
}

void OrbitCamera::onStart() {
  isDrag = false;
  const Vec3 angles = transform().rotation().eulerAngles();
  // The names cross over: x_ is the turn about the y axis, y_ the tilt about the x axis.
  x_ = angles.y;
  y_ = angles.x;
  if (auto* body = getComponent<RigidBody>()) body->freezeRotation = true;
  if (target) place();
}

void OrbitCamera::onUpdate() {
  if (twoFingers(*this)) isDrag = false;
}

void OrbitCamera::onGui(GuiEvent& event) {
  if (twoFingers(*this)) isDrag = false;
  // The pointer: the first finger on phones and tablets, the mouse elsewhere.
  Vec2 pointer = event.mousePosition;
  if (const Input* in = input(*this); in && in->isMobilePlatform() && in->touchCount() > 0)
    pointer = in->getTouch(0).position;
  switch (event.type) {
    case GuiEventType::MouseDown:
      mouseDownPosition_ = Vec3{pointer.x, pointer.y, 0.0f};
      break;
    case GuiEventType::MouseDrag:
      // A repeat left from an earlier release would otherwise go on and clear isDrag in the middle
      // of this drag.
      cancelInvoke(kCounter);
      counter_ = 0.0f;
      isDrag = true;
      break;
    case GuiEventType::MouseUp:
      mouseUpPosition_ = Vec3{pointer.x, pointer.y, 0.0f};
      xMouseMoved_ = std::fabs(mouseUpPosition_.x - mouseDownPosition_.x);
      yMouseMoved_ = std::fabs(mouseUpPosition_.y - mouseDownPosition_.y);
      // One short axis is enough: a release 200 px across but 2 px down ends the drag here,
      // without coasting.
      if (xMouseMoved_ < kShortRelease || yMouseMoved_ < kShortRelease)
        isDrag = false;
      else
        invokeRepeating(kCounter, kCountPeriod, kCountPeriod);
      break;
    default:
      break;
  }
}

void OrbitCamera::onLateUpdate() {
  if (!target) return;
  if (isDrag) {
    const Input* in = input(*this);
    // mobile() is true only when there is an input module, so this branch can use the pointer
    // unchecked.
    if (mobile(*this)) {
      if (in->touchCount() > 0) {
        const Vec2 d = in->getTouch(0).deltaPosition;
        x_ += d.x * xSpeed * kTouchScale;
        y_ -= d.y * ySpeed * kTouchScale;
      }
    } else if (in) {
      x_ += in->getAxis("Mouse X") * xSpeed * kMouseScale;
      y_ -= in->getAxis("Mouse Y") * ySpeed * kMouseScale;
    }
  } else {
    // Frame time keeps the pace independent of the frame rate: rotationSpeed 1 with xSpeed 250
    // gives 1 * 250 * 0.02 = 5 degrees per second.
    x_ += rotationSpeed * Time::deltaTime() * xSpeed * kMouseScale;
  }
  y_ = clampAngle(y_, yMinLimit, yMaxLimit);
  place();
}

}  // namespace racer
