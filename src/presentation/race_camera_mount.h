#pragma once
// RaceCameraMount: hands the race camera rig its car once the race has spawned it. The
// rig's RaceCamera is authored switched off; each frame this looks for the active
// object tagged `carTag` with a rigid body, and when there is one it points the camera at
// it, places the rig behind it, switches the camera on and itself off.
//
// It also fits the helmet view to that car: the car's objects tagged `interiorTag` (its
// cockpit, the driver's legs) join the camera's interior list, shown in the helmet view
// only, and the helmet camera goes to the car's `helmetAnchor` (the seated driver's eyes),
// moved by `helmetOffset` in the anchor's axes and tipped down by `helmetPitch` (a driver
// looks a little down the road, over the wheel). A car without that anchor keeps the helmet
// camera where the rig has it.
#include <string>

#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

class RaceCameraMount : public Behaviour {
 public:
  std::string carTag = "Player";          ///< tag of the car to follow
  std::string interiorTag = "Interior";   ///< tag of the car's objects seen from inside only
  std::string helmetAnchor = "Head Anchor";  ///< the car's object at the driver's eyes
  Vec3 helmetOffset{0.0f, 0.0f, 0.06f};   ///< helmet camera's offset from the anchor (m)
  float helmetPitch = 16.0f;              ///< helmet camera's downward tilt (deg, -90..90)

  void onUpdate() override;
  /// Tries once; true when the camera has its car.
  bool mount();

  template <class V>
  void reflect(V& v) {
    v("carTag", carTag)("interiorTag", interiorTag)("helmetAnchor", helmetAnchor)(
        "helmetOffset", helmetOffset)("helmetPitch", helmetPitch);
  }
  RACER_REFLECT()

 private:
  void fitHelmetView(GameObject& car);
};

}  // namespace racer
