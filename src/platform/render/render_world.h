#pragma once
// RenderWorld: the per-scene list of what the renderer draws (mesh renderers, cameras,
// lights, trails, the environment). Components join when they are created; destroyed
// ones drop out. Its frame update records the trails, so trails also grow headless
// (cheaply) and tests can read them without a window; a simulation-only run
// (SceneContext::simulationOnly) records none.
#include <vector>

#include "platform/scene/ref.h"
#include "platform/scene/scene_system.h"

namespace racer {

class Camera;
class Light;
class MeshRenderer;
class PlanarReflection;
class RenderEnvironment;
class TrailRenderer;

class RenderWorld : public SceneSystem {
 public:
  explicit RenderWorld(Scene& /*scene*/) {}

  RenderWorld(const RenderWorld&) = delete;
  RenderWorld& operator=(const RenderWorld&) = delete;
  ~RenderWorld() override;

  void add(MeshRenderer& r);
  void add(Camera& c);
  void add(Light& l);
  void add(TrailRenderer& t);
  void add(RenderEnvironment& e);
  void add(PlanarReflection& p);

  // Live members in creation order (active or not; the renderer checks).
  const std::vector<MeshRenderer*>& renderers();
  const std::vector<Camera*>& cameras();
  const std::vector<Light*>& lights();
  const std::vector<TrailRenderer*>& trails();
  const std::vector<PlanarReflection*>& mirrors();
  /// The first environment on an active object, or null.
  RenderEnvironment* environment();
  /// The first enabled directional light on an active object, or null.
  Light* sun();

  void frameUpdate(Scene& scene, float dt) override;

 private:
  std::vector<Ref<MeshRenderer>> renderers_;
  std::vector<Ref<Camera>> cameras_;
  std::vector<Ref<Light>> lights_;
  std::vector<Ref<TrailRenderer>> trails_;
  std::vector<Ref<RenderEnvironment>> environments_;
  std::vector<Ref<PlanarReflection>> mirrors_;
  std::vector<MeshRenderer*> rendererCache_;
  std::vector<Camera*> cameraCache_;
  std::vector<Light*> lightCache_;
  std::vector<TrailRenderer*> trailCache_;
  std::vector<PlanarReflection*> mirrorCache_;
};

}  // namespace racer
