/*
 * Turns the body before reading its axes each frame, so walking follows the heading just set,
 * while the camera child takes only the pitch.
 */
#include "props/character_control.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(CharacterControl)

void CharacterControl::onStart() {
  context().module<Input>().setCursorLocked(true);
  charController_ = Ref<CharacterController>(getComponent<CharacterController>());
  const Transform& t = transform();
  // Only direct children are searched and the first match wins; without one cam_ stays empty and
  // the pitch is still tracked.
  for (size_t i = 0; i < t.childCount(); ++i)
    if (t.child(i)->gameObject().name() == "Camera") {
      cam_ = Ref<GameObject>(&t.child(i)->gameObject());
      break;
    }
}

void CharacterControl::onUpdate() {
  const Input& in = context().module<Input>();
  const float dt = Time::deltaTime();
  const float mx = in.getAxisRaw("Mouse X") * sensitivity * dt;
  const float my = in.getAxisRaw("Mouse Y") * sensitivity * dt;
  xRotation_ -= my;
  if (GameObject* cam = cam_.get())
    cam->transform().setLocalRotation(Quat::euler(std::clamp(xRotation_, -kPitchShown, kPitchShown), 0.0f, 0.0f));
  transform().rotate(Vec3::up(), mx);

  Vec3 d = transform().right() * in.getAxis("Horizontal") + transform().forward() * in.getAxis("Vertical");
  // Only vectors longer than 1 are shortened: both axes at 1 give about 1.41 and become 1, while a
  // single axis at 0.5 keeps its slower pace.
  if (d.sqrLength() > 1.0f) d = d.normalized();
  const float s = speed * (in.getKey(Key::LeftShift) ? kRunFactor : 1.0f);
  lastVelocity_ = d * s;
  charController_->simpleMove(lastVelocity_);
}

}  // namespace racer
