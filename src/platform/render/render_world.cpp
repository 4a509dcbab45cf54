/*
 * Keeps, per scene, handles to the components that drawing needs, in the order they were added.
 * Nothing is unregistered by hand: a destroyed component's handle goes dead and is dropped the
 * next time its list is read. Each frame it also has the live trails record their state.
 */
#include "platform/render/render_world.h"

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/planar_reflection.h"
#include "platform/render/render_environment.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"
#include "platform/time/time.h"

namespace racer {

namespace {

// The targets still alive, in order; dead handles are dropped from `refs` on the way.
template <class T>
const std::vector<T*>& live(std::vector<Ref<T>>& refs, std::vector<T*>& cache) {
  // The cache is refilled on every call, so a list returned earlier by the same accessor changes
  // with it.
  cache.clear();
  size_t kept = 0;
  for (auto& r : refs) {
    if (T* p = r.get()) {
      cache.push_back(p);
      // Compacts in place: `kept` never passes the read position, so no unread handle is
      // overwritten. With A, dead, C, handle C moves to slot 1 and the resize leaves 2.
      refs[kept++] = r;
    }
  }
  refs.resize(kept);
  return cache;
}

}  // namespace

RenderWorld::~RenderWorld() = default;

void RenderWorld::add(MeshRenderer& r) { renderers_.emplace_back(&r); }
void RenderWorld::add(Camera& c) { cameras_.emplace_back(&c); }
void RenderWorld::add(Light& l) { lights_.emplace_back(&l); }
void RenderWorld::add(TrailRenderer& t) { trails_.emplace_back(&t); }
void RenderWorld::add(RenderEnvironment& e) { environments_.emplace_back(&e); }
void RenderWorld::add(PlanarReflection& p) { mirrors_.emplace_back(&p); }

const std::vector<MeshRenderer*>& RenderWorld::renderers() { return live(renderers_, rendererCache_); }
const std::vector<Camera*>& RenderWorld::cameras() { return live(cameras_, cameraCache_); }
const std::vector<Light*>& RenderWorld::lights() { return live(lights_, lightCache_); }
const std::vector<TrailRenderer*>& RenderWorld::trails() { return live(trails_, trailCache_); }
const std::vector<PlanarReflection*>& RenderWorld::mirrors() { return live(mirrors_, mirrorCache_); }

RenderEnvironment* RenderWorld::environment() {
  std::erase_if(environments_, [](const Ref<RenderEnvironment>& r) { return !r.isSet(); });
  // The earliest added environment on an active object wins; inactive ones stay listed and can win
  // later.
  for (auto& r : environments_)
    if (r->gameObject().activeInHierarchy()) return r.get();
  return nullptr;
}

Light* RenderWorld::sun() {
  // With several directional lights, the first active and enabled one in order of adding is the
  // sun; null when there is none.
  for (Light* l : lights())
    if (l->isActiveAndEnabled() && l->lightType == LightType::Directional) return l;
  return nullptr;
}

void RenderWorld::frameUpdate(Scene& scene, float /*dt*/) {
  if (scene.hasContext() && scene.context().simulationOnly()) return;  // no trail is ever drawn
  // Read once, so every trail records the same time in a frame.
  const double now = Time::timeAsDouble();
  for (TrailRenderer* t : trails()) t->record(now);
}

}  // namespace racer
