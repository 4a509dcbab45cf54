/*
 * Keeps the view as two accumulated angles and rebuilds the rotation from them every frame, then
 * moves the camera along its new axes; setView replaces the angles and the next update starts from
 * them.
 */
#include "props/camera_move.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(CameraMove)

void CameraMove::onStart() {
  context().module<Input>().setCursorLocked(showCursor);
}

void CameraMove::setView(float yaw, float pitch) {
  rotationX_ = yaw;
  rotationY_ = std::clamp(pitch, -90.0f, 90.0f);
}

void CameraMove::onUpdate() {
  const Input& in = context().module<Input>();
  const float dt = Time::deltaTime();
  rotationX_ += in.getAxis("Mouse X") * cameraSensitivity * dt;
  rotationY_ = std::clamp(rotationY_ + in.getAxis("Mouse Y") * cameraSensitivity * dt, -90.0f, 90.0f);
  Transform& t = transform();
  // Yaw is applied outside pitch, so turning stays about the parent's up axis however far the view
  // is tilted, and no roll builds up. The pitch axis is -x so that a positive angle looks up.
  t.setLocalRotation(Quat::angleAxis(rotationX_, Vec3::up()) * Quat::angleAxis(rotationY_, Vec3{-1, 0, 0}));

  float f = 1.0f;
  if (in.getKey(Key::LeftShift) || in.getKey(Key::RightShift)) f = fastMoveFactor;
  else if (in.getKey(Key::LeftControl) || in.getKey(Key::RightControl)) f = slowMoveFactor;
  Vec3 p = t.position();
  p += t.forward() * (normalMoveSpeed * f * in.getAxis("Vertical") * dt);
  p += t.right() * (normalMoveSpeed * f * in.getAxis("Horizontal") * dt);
  if (in.getKey(Key::Q)) p += t.up() * (climbSpeed * dt);
  if (in.getKey(Key::E)) p -= t.up() * (climbSpeed * dt);
  t.setPosition(p);

  if (in.getKeyDown(Key::End)) context().module<Input>().setCursorLocked(!in.cursorLocked());
}

}  // namespace racer
