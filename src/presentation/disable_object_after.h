#pragma once
// DisableObjectAfter ("Vek_DisableObjectAfter" in scene files): switches its object off
// `waitTime` seconds of game time after each activation (a "GO" label, a hint). Every
// activation schedules a new switch-off.
#include "platform/scene/behaviour.h"

namespace racer {

class DisableObjectAfter : public Behaviour {
 public:
  float waitTime = 1.0f;  ///< delay after each activation (s of game time, >= 0)

  /// Deactivates the object (the delayed operation "DisableObject").
  void disableObject();

  void onEnable() override;

  template <class V>
  void reflect(V& v) {
    v("waitTime", waitTime);
  }
  RACER_REFLECT()
};

}  // namespace racer
