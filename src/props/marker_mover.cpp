/*
 * Held keys and the step methods both go through nudge, which keeps the marker inside a box around
 * the position stored by onStart.
 */
#include "props/marker_mover.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"

namespace racer {

RACER_REFLECT_IMPL(MarkerMover)

void MarkerMover::onStart() {
  start_ = transform().localPosition();
}

void MarkerMover::nudge(const Vec3& delta) {
  // The total offset is limited, not the step: at x offset 0.78 with range 0.8, a 0.05 step ends
  // at 0.8.
  const Vec3 p = transform().localPosition() + delta - start_;
  transform().setLocalPosition(start_ + Vec3{std::clamp(p.x, -range.x, range.x), std::clamp(p.y, -range.y, range.y),
                                             std::clamp(p.z, -range.z, range.z)});
}

void MarkerMover::onUpdate() {
  const Input& in = context().module<Input>();
  auto axis = [&](Key minus, Key plus) { return (in.getKey(plus) ? 1.0f : 0.0f) - (in.getKey(minus) ? 1.0f : 0.0f); };
  const Vec3 d{axis(Key::J, Key::L), axis(Key::O, Key::U), axis(Key::K, Key::I)};
  if (d != Vec3::zero()) nudge(d * (speed * Time::deltaTime()));
}

}  // namespace racer
