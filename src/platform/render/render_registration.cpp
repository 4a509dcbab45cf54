/*
 * Makes the render layer known to the rest of the program: component types go into the registry
 * passed in, asset loaders into the AssetDatabase, and the window and renderer into the engine as
 * modules.
 */
#include "platform/render/render_registration.h"

#include "platform/assets/asset_database.h"
#include "platform/engine/engine.h"
#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/planar_reflection.h"
#include "platform/render/render_environment.h"
#include "platform/render/renderer.h"
#include "platform/render/texture.h"
#include "platform/render/trail_renderer.h"
#include "platform/scene/type_registry.h"
#include "platform/window/window.h"

namespace racer {

void registerRenderTypes(TypeRegistry& r) {
  r.add<MeshFilter>("MeshFilter");
  r.add<MeshRenderer>("MeshRenderer");
  r.add<Camera>("Camera");
  r.add<Light>("Light");
  r.add<TrailRenderer>("TrailRenderer");
  r.add<RenderEnvironment>("RenderEnvironment");
  r.add<PlanarReflection>("PlanarReflection");
  // Static calls: the loaders do not go into `r`, unlike the component types above.
  AssetDatabase::registerLoader<Mesh>(&Mesh::load);
  AssetDatabase::registerLoader<Texture>(&Texture::load);
}

void installRenderModules(Engine& engine) {
  // Without a Renderer module, RenderQuality::current falls back to the preset of the
  // QualitySettings level.
  if (engine.config().headless) return;
  engine.addModule(std::make_unique<Window>());
  engine.addModule(std::make_unique<Renderer>(engine));
}

}  // namespace racer
