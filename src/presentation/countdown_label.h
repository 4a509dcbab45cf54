#pragma once
// CountdownLabel: the big start signal of a race. While the race manager ("Race Scene
// Manager") counts down, the last `fromSeconds` seconds show as whole seconds ("3", "2",
// "1") in `countText`'s object; when the cars are released that label goes and `goLabel`'s
// object ("GO") comes on, switching itself off after a moment (its DisableObjectAfter).
// It does nothing in a scene without a race manager.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Text;
class RaceManager;

class CountdownLabel : public Behaviour {
 public:
  Ref<Text> countText;     ///< the seconds left (its object shows during the last seconds)
  Ref<GameObject> goLabel; ///< shown once, when the cars are released
  float fromSeconds = 3.0f;  ///< seconds left when the count shows (s, > 0)

  void onStart() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("countText", countText)("goLabel", goLabel)("fromSeconds", fromSeconds);
  }
  RACER_REFLECT()

 private:
  Ref<RaceManager> manager_;
  bool counting_ = false;  // the countdown has been seen running
  bool done_ = false;
};

}  // namespace racer
