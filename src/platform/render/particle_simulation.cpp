/*
 * Holds a handle to each emitter that joined and steps them once per frame. An emitter on an
 * inactive object stays listed but is not aged.
 */
#include "platform/render/particle_simulation.h"

#include <vector>

#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

void ParticleSimulation::add(ParticleSystem& system) { systems_.emplace_back(&system); }

void ParticleSimulation::frameUpdate(Scene& scene, float dt) {
  if (scene.hasContext() && scene.context().simulationOnly()) return;  // never drawn
  // Has to come before the loop, which uses each handle without a null check.
  std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r.isSet(); });
  for (const auto& ref : systems_) {
    ParticleSystem* s = ref.get();
    if (s->gameObject().activeInHierarchy()) s->simulate(dt);
  }
}

}  // namespace racer
