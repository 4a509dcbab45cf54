#pragma once
// Light: a directional light shining along its object's +Z axis, or a point light at the
// object that fades to nothing at its range.
//
// Scene file: {"type": "Light", "color": [1, 0.95, 0.85], "intensity": 1.2,
//              "shadows": true, "shadowStrength": 0.8}
//             {"type": "Light", "lightType": "Point", "color": [1, 0.3, 0.9], "range": 4}
// A point light's strength falls off as (1 - (d / range)^2)^2 with the distance d.
// The renderer uses the first enabled directional light as the sun (the one light that casts
// shadows); a scene without one gets a default sun from above and to the side. Up to four
// more enabled lights (directional or point, first come) add light without shadows: studio
// key and rim lights, a glow under a car.
#include <cstdint>

#include "platform/math/color.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/json/enum_names.h"

namespace racer {

enum class LightType : int32_t { Directional, Point };
RACER_ENUM_NAMES(LightType, "Directional", "Point")

class Light : public Behaviour {
 public:
  LightType lightType = LightType::Directional;  ///< how it shines
  Color color{1.0f, 0.96f, 0.88f, 1.0f};  ///< colour of the light (display colour)
  float intensity = 1.0f;                 ///< brightness multiplier (>= 0, about 0..3)
  bool shadows = true;                    ///< casts shadows (when the quality level has them)
  float shadowStrength = 0.85f;           ///< how dark shadows are (0 none .. 1 black)
  float shadowDistance = 60.0f;           ///< shadows are drawn up to this far from the camera (m, > 0)
  float range = 10.0f;                    ///< a point light's reach (m, > 0)

  /// Direction the light travels in (unit, world space).
  Vec3 direction() const;

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("lightType", lightType)("color", color)("intensity", intensity)("shadows", shadows)(
        "shadowStrength", shadowStrength)("shadowDistance", shadowDistance)("range", range);
  }
  RACER_REFLECT()
};

}  // namespace racer
