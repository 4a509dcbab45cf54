#pragma once
// ParticleSimulation: the per-scene system that advances every ParticleSystem
// of the scene once per frame (after the late updates); not in a simulation-only run
// (SceneContext::simulationOnly), where no particle is drawn. Emitters join it when
// they are created.
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"

namespace racer {

class ParticleSystem;

class ParticleSimulation : public SceneSystem {
 public:
  explicit ParticleSimulation(Scene& /*scene*/) {}
  void add(ParticleSystem& system);
  void frameUpdate(Scene& scene, float dt) override;
  size_t size() const { return systems_.size(); }

 private:
  std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace racer
