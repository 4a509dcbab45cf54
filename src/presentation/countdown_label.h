#pragma once
// CountdownLabel: the big start signal of a race, in step with the countdown sound. The
// sound ("Audio Clip - Race Timer", started by the race manager when `fromSeconds` are
// left) beeps `count` times, evenly spaced, and sounds its start tone as the cars go; the
// label shows "3", "2", "1" from one beep to the next in `countText`'s object, and when the
// cars are released that label goes and `goLabel`'s object ("GO!") comes on, switching
// itself off after a moment (its DisableObjectAfter). Before the first beep nothing shows.
// It does nothing in a scene without a race manager ("Race Scene Manager").
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Text;
class RaceManager;

class CountdownLabel : public Behaviour {
 public:
  Ref<Text> countText;       ///< the number counted (its object shows while counting)
  Ref<GameObject> goLabel;   ///< shown once, when the cars are released
  float fromSeconds = 2.0f;  ///< time left at the first beep (s, > 0)
  int count = 3;             ///< beeps before the start, counted down to 1 (1..9)

  /// The number shown `timeLeft` seconds before the start: `count` at the first beep
  /// (`fromSeconds` left), one less at each beep after it, down to 1; 0 (nothing shown)
  /// before the first beep and once no time is left.
  static int numberAt(float timeLeft, float fromSeconds, int count);

  void onStart() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("countText", countText)("goLabel", goLabel)("fromSeconds", fromSeconds)("count", count);
  }
  RACER_REFLECT()

 private:
  Ref<RaceManager> manager_;
  bool counting_ = false;  // the countdown has been seen running
  bool done_ = false;
};

}  // namespace racer
