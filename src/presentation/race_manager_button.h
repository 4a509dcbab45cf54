#pragma once
// RaceManagerButton: lets a button of a shared template call an operation of the scene's
// race manager (found on "Race Scene Manager" when clicked), so the HUD template needs no
// reference into the scene it is placed in.
#include <string>

#include "platform/scene/behaviour.h"

namespace racer {

class RaceManagerButton : public Behaviour {
 public:
  std::string method;  ///< operation of RaceManager, e.g. "PauseButton"

  void onStart() override;
  /// Calls `method` on the race manager; false when there is none or the call failed.
  bool callManager();

  template <class V>
  void reflect(V& v) {
    v("method", method);
  }
  RACER_REFLECT()
};

}  // namespace racer
