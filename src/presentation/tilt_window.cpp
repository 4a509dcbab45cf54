/*
 * Eases a stored offset towards the pointer each frame and rebuilds the panel's rotation from the
 * pose captured in onStart, so the lean doesn't accumulate from frame to frame.
 */
#include "presentation/tilt_window.h"

#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"

namespace racer {

RACER_REFLECT_IMPL(TiltWindow)

void TiltWindow::onStart() {
  panel_ = gameObject().ref();
  start_ = transform().localRotation();
}

void TiltWindow::onUpdate() {
  GameObject* panel = panel_.get();
  if (!panel) return;
  const Vec2 screen = UiSystem::get().screenSize();
  const Input& input = Input::get();
  Vec2 pointer = screen * 0.5f;  // no pointer: the middle
  if (input.touchCount() > 0) pointer = input.getTouch(0).position;
  else if (input.mousePresent()) pointer = input.mousePosition();
  const Vec2 half = screen * 0.5f;
  const Vec2 n{mathf::clamp((pointer.x - half.x) / half.x, -1.0f, 1.0f),
               mathf::clamp((pointer.y - half.y) / half.y, -1.0f, 1.0f)};
  // The clamp keeps a long frame from overshooting: at 0.02 s the offset covers 0.1 of the gap,
  // from 0.2 s on all of it.
  offset_ = Vec2::lerp(offset_, n, mathf::clamp01(5.0f * Time::deltaTime()));
  panel->transform().setLocalRotation(start_ * Quat::euler(-offset_.y * range.y, offset_.x * range.x, 0.0f));
}

}  // namespace racer
