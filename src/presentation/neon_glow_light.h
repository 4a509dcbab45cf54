#pragma once
// NeonGlowLight: a point light that glows in the colour of a neon underglow emitter, so the
// floor under a showroom car shows the neon the player picked (black neon: no light). Runs
// after the frame's updates, so a colour preview shows the same frame.
//
// Scene file: {"type": "NeonGlowLight", "emitter": {"ref": 12, "type": "ParticleSystem"},
//              "light": {"ref": 13, "type": "Light"}, "intensity": 2.5}
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Light;
class ParticleSystem;

class NeonGlowLight : public Behaviour {
 public:
  Ref<ParticleSystem> emitter;  ///< the underglow whose start colour is followed
  Ref<Light> light;             ///< the point light that takes the colour
  float intensity = 2.5f;       ///< the light's intensity for a full-strength neon colour (>= 0)

  template <class V>
  void reflect(V& v) {
    v("emitter", emitter)("light", light)("intensity", intensity);
  }
  RACER_REFLECT()

  void onLateUpdate() override;
};

}  // namespace racer
