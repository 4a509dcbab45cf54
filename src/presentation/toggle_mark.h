#pragma once
// ToggleMark: shows a toggle's state as an image that is drawn only while the
// toggle is on (a check mark).
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Toggle;
class UiImage;

class ToggleMark : public Behaviour {
 public:
  Ref<Toggle> toggle;  ///< the toggle shown
  Ref<UiImage> mark;   ///< visible while the toggle is on

  template <class V>
  void reflect(V& v) {
    v("toggle", toggle)("mark", mark);
  }
  RACER_REFLECT()

  void onLateUpdate() override;
};

}  // namespace racer
