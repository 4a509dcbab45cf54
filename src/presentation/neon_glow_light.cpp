#include "presentation/neon_glow_light.h"

#include <algorithm>

#include "platform/render/light.h"
#include "platform/render/particle_system.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(NeonGlowLight)

void NeonGlowLight::onLateUpdate() {
  if (!emitter || !light) return;
  const Color c = emitter->startColor;
  light->color = {c.r, c.g, c.b, 1.0f};
  // The emitter's alpha is only how dense its sprites are; the colour's brightness is the glow.
  light->intensity = std::max(0.0f, intensity);
}

}  // namespace racer
