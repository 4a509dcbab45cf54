#pragma once
// Light: the directional sun. It shines along its object's +Z axis.
//
// Scene file: {"type": "Light", "color": [1, 0.95, 0.85], "intensity": 1.2,
//              "shadows": true, "shadowStrength": 0.8}
// The renderer uses the first enabled light as the sun; a scene without one gets a default
// sun from above and to the side.
#include "platform/math/color.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

class Light : public Behaviour {
 public:
  Color color{1.0f, 0.96f, 0.88f, 1.0f};  ///< linear colour of the light
  float intensity = 1.0f;                 ///< brightness multiplier (>= 0, about 0..3)
  bool shadows = true;                    ///< casts shadows (when the quality level has them)
  float shadowStrength = 0.85f;           ///< how dark shadows are (0 none .. 1 black)
  float shadowDistance = 60.0f;           ///< shadows are drawn up to this far from the camera (m, > 0)

  /// Direction the light travels in (unit, world space).
  Vec3 direction() const;

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("color", color)("intensity", intensity)("shadows", shadows)("shadowStrength",
                                                                  shadowStrength)(
        "shadowDistance", shadowDistance);
  }
  RACER_REFLECT()
};

}  // namespace racer
