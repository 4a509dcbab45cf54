#pragma once
// RenderEnvironment: the sky, ambient light and fog of a scene (one per scene; the first
// one found is used, a scene without one gets these defaults).
//
// Scene file: {"type": "RenderEnvironment", "skyTopColor": [r, g, b],
//              "skyHorizonColor": [r, g, b], "groundColor": [r, g, b],
//              "ambientIntensity": 1, "fog": true, "fogColor": [r, g, b],
//              "fogDensity": 0.004, "sunSize": 1}
#include "platform/math/color.h"
#include "platform/scene/component.h"

namespace racer {

class RenderEnvironment : public Component {
 public:
  Color skyTopColor{0.18f, 0.36f, 0.72f, 1.0f};      ///< sky straight up (linear)
  Color skyHorizonColor{0.62f, 0.74f, 0.86f, 1.0f};  ///< sky at the horizon (linear)
  Color groundColor{0.30f, 0.28f, 0.25f, 1.0f};      ///< below the horizon and ambient from below
  float ambientIntensity = 1.0f;                     ///< scales the sky's ambient light (>= 0)
  bool fog = true;                                   ///< distance fog on
  Color fogColor{0.62f, 0.74f, 0.86f, 1.0f};         ///< colour far objects fade to (linear)
  float fogDensity = 0.004f;                         ///< exponential-squared density (1/m, >= 0)
  float sunSize = 1.0f;                              ///< size of the sun's disc in the sky (0 hides it)

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("skyTopColor", skyTopColor)("skyHorizonColor", skyHorizonColor)("groundColor", groundColor)(
        "ambientIntensity", ambientIntensity)("fog", fog)("fogColor", fogColor)(
        "fogDensity", fogDensity)("sunSize", sunSize);
  }
  RACER_REFLECT()
};

}  // namespace racer
