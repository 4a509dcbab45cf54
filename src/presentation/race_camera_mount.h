#pragma once
// RaceCameraMount: hands the race camera rig its car once the race has spawned it. The
// rig's RaceCamera is authored switched off; each frame this looks for the active
// object tagged `carTag` with a rigid body, and when there is one it points the camera at
// it, places the rig behind it, switches the camera on and itself off.
#include <string>

#include "platform/scene/behaviour.h"

namespace racer {

class RaceCameraMount : public Behaviour {
 public:
  std::string carTag = "Player";  ///< tag of the car to follow

  void onUpdate() override;
  /// Tries once; true when the camera has its car.
  bool mount();

  template <class V>
  void reflect(V& v) {
    v("carTag", carTag);
  }
  RACER_REFLECT()
};

}  // namespace racer
