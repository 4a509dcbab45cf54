#include "platform/render/trail_renderer.h"

#include <algorithm>

#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(TrailRenderer)

void TrailRenderer::record(double now) {
  const double life = std::max(1e-3f, time);
  // Expired points leave from the tail. The oldest point's time is kept beside the buffer, so
  // a trail with nothing to drop (most frames) does not touch its points.
  if (pointCount() > 0 && !(now - oldestTime_ < life)) {
    while (tail_ < points_.size() && !(now - points_[tail_].time < life)) ++tail_;
    if (tail_ == points_.size()) {
      points_.clear();
      tail_ = 0;
    } else {
      oldestTime_ = points_[tail_].time;
      if (tail_ * 2 >= points_.size()) {
        points_.erase(points_.begin(), points_.begin() + std::ptrdiff_t(tail_));
        tail_ = 0;
      }
    }
  }
  if (pointCount() < 2) headPinned_ = false;  // the head is a point of its own now
  if (!emitting || !isActiveAndEnabled()) {
    headPinned_ = false;
    return;
  }
  const Transform& t = transform();
  const Point here{t.position(), t.up(), now};
  if (pointCount() == 0) {
    points_.push_back(here);
    oldestTime_ = here.time;
    return;
  }
  // The newest point follows the object until it is far enough from the one before it;
  // then it stays and a new head starts.
  const size_t anchor = headPinned_ ? points_.size() - 2 : points_.size() - 1;
  const float moved = Vec3::distance(points_[anchor].position, here.position);
  if (headPinned_) {
    points_.back() = here;
    if (moved >= minVertexDistance) headPinned_ = false;
  } else if (moved > 0.0f) {
    points_.push_back(here);
    headPinned_ = moved < minVertexDistance;
  }
}

Color TrailRenderer::colorAt(double age) const {
  const float t = time > 0 ? float(age / double(time)) : 1.0f;
  return Color::lerp(startColor, endColor, t);
}

void TrailRenderer::onCreate() {
  // Room for a short trail up front (a skid mark of a second or so), rather than growing the
  // buffer point by point while it is laid.
  points_.reserve(kReservedPoints);
  scene().system<RenderWorld>().add(*this);
}

}  // namespace racer
