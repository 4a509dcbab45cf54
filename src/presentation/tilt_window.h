#pragma once
// TiltWindow: a UI panel that leans towards the pointer. Each frame the pointer's offset
// from the middle of the screen (-1..1 on each axis) is smoothed (5 per second) and the
// panel's local rotation becomes its start rotation turned by that offset times `range`:
// yaw from the horizontal offset, pitch from the vertical one, no roll. With the pointer in
// the middle it rests at its start rotation; in a corner it leans by `range`. Where there is
// no pointer (no mouse and no finger down) it counts as being in the middle. The UI draws
// turned panels in perspective (WidgetDrawList).
#include "platform/math/quat.h"
#include "platform/math/vec2.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class TiltWindow : public Behaviour {
 public:
  Vec2 range{5.0f, 3.0f};  ///< largest yaw (x) and pitch (y) of the lean (degrees, >= 0)

  void onStart() override;
  void onUpdate() override;

  /// The smoothed pointer offset (-1..1 each).
  Vec2 offset() const { return offset_; }

  template <class V>
  void reflect(V& v) {
    v("range", range);
  }
  RACER_REFLECT()

 private:
  Ref<GameObject> panel_;
  Quat start_;
  Vec2 offset_;
};

}  // namespace racer
