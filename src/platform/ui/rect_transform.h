#pragma once
// RectTransform: the layout rectangle of a UI element inside its parent's.
//
// Rects are in canvas units (the canvas's reference pixels), origin at the
// bottom-left. With P the parent's rect:
//   anchor rect   = P.min + P.size * anchorMin  ..  P.min + P.size * anchorMax
//   size          = anchor rect size + sizeDelta
//   pivot point   = anchor rect min + anchor rect size * pivot + anchoredPosition
//   rect          = pivot point - size * pivot, of that size
// The object's transform localPosition holds the pivot point relative to the
// parent's pivot point; the UI module keeps the two in step each frame (code
// may move either: a changed localPosition moves anchoredPosition with it).
// Rotation and scale of UI objects are not part of the layout.
#include "platform/math/rect.h"
#include "platform/math/vec2.h"
#include "platform/scene/component.h"

namespace racer {

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};   ///< lower-left anchor, fraction of the parent rect (0..1 each)
  Vec2 anchorMax{0.5f, 0.5f};   ///< upper-right anchor, fraction of the parent rect (0..1 each)
  Vec2 pivot{0.5f, 0.5f};       ///< point the element is placed and sized around, fraction of its own rect (0..1)
  Vec2 anchoredPosition;        ///< pivot offset from its anchor reference point (canvas px)
  Vec2 sizeDelta{100.0f, 100.0f};  ///< size minus the anchor rect's size (canvas px)

  template <class V>
  void reflect(V& v) {
    v("anchorMin", anchorMin)("anchorMax", anchorMax)("pivot", pivot)(
        "anchoredPosition", anchoredPosition)("sizeDelta", sizeDelta);
  }
  RACER_REFLECT()

  /// This element's rect inside `parent` (both in canvas units).
  Rect rectIn(const Rect& parent) const;
  /// The pivot point inside `parent`.
  Vec2 pivotPointIn(const Rect& parent) const;
  /// The pivot point relative to the parent's pivot point: the transform's localPosition.
  Vec2 localPositionIn(const Rect& parent, Vec2 parentPivotPoint) const;
  /// Sets anchoredPosition so that the local position becomes `local`.
  void setLocalPositionIn(const Rect& parent, Vec2 parentPivotPoint, Vec2 local);

  /// Brings anchoredPosition and the transform's localPosition into step (see above).
  void syncTransform(const Rect& parent, Vec2 parentPivotPoint);

  void onAttached() override;

 private:
  Vec2 syncedLocal_;
  bool synced_ = false;
};

}  // namespace racer
