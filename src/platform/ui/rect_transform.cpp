/*
 * Places an element's pivot point and rect inside its parent's rect, and carries moves between the
 * transform and anchoredPosition. The rect and the local position both derive from pivotPointIn,
 * so they agree. syncTransform remembers the position it last settled on, to tell outside moves
 * from layout changes.
 */
#include "platform/ui/rect_transform.h"

#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/ui/canvas_list.h"
#include "platform/scene/transform.h"

namespace racer {

namespace {
struct AnchorRect {
  Vec2 min, size;
};
AnchorRect anchorRect(const RectTransform& r, const Rect& parent) {
  const Vec2 a = parent.min() + Vec2::scale(parent.size(), r.anchorMin);
  const Vec2 b = parent.min() + Vec2::scale(parent.size(), r.anchorMax);
  return {a, b - a};
}
}  // namespace

Vec2 RectTransform::pivotPointIn(const Rect& parent) const {
  const AnchorRect a = anchorRect(*this, parent);
  return a.min + Vec2::scale(a.size, pivot) + anchoredPosition;
}

Rect RectTransform::rectIn(const Rect& parent) const {
  const AnchorRect a = anchorRect(*this, parent);
  const Vec2 size = a.size + sizeDelta;
  const Vec2 min = pivotPointIn(parent) - Vec2::scale(size, pivot);
  return {min.x, min.y, size.x, size.y};
}

Vec2 RectTransform::localPositionIn(const Rect& parent, Vec2 parentPivotPoint) const {
  return pivotPointIn(parent) - parentPivotPoint;
}

void RectTransform::setLocalPositionIn(const Rect& parent, Vec2 parentPivotPoint, Vec2 local) {
  // anchoredPosition enters the local position unscaled, so adding the difference lands on the
  // requested value.
  anchoredPosition += local - localPositionIn(parent, parentPivotPoint);
}

void RectTransform::syncTransform(const Rect& parent, Vec2 parentPivotPoint) {
  Transform& t = transform();
  const Vec3 lp = t.localPosition();
  const Vec2 current{lp.x, lp.y};
  // If the last sync left x at 10 and code moved it to 15, anchoredPosition gains 5. The first
  // sync has nothing to compare with, so the layout overrides the transform.
  if (synced_ && current != syncedLocal_) anchoredPosition += current - syncedLocal_;
  const Vec2 wanted = localPositionIn(parent, parentPivotPoint);
  if (wanted != current) t.setLocalPosition({wanted.x, wanted.y, lp.z});
  syncedLocal_ = wanted;
  synced_ = true;
}

void RectTransform::onAttached() { scene().system<CanvasList>().noteNewElement(); }

RACER_REFLECT_IMPL(RectTransform)

}  // namespace racer
