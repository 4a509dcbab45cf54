#pragma once
// One-call registration of the render layer: its component types and asset loaders
// (from registerPlatformTypes) and its modules (from installStandardModules).
namespace racer {

class Engine;
class TypeRegistry;

/// MeshFilter, MeshRenderer, Camera, Light, TrailRenderer, RenderEnvironment; the Mesh and
/// Texture loaders.
void registerRenderTypes(TypeRegistry& registry);
/// The Window and the Renderer, only when the engine is not headless.
void installRenderModules(Engine& engine);

}  // namespace racer
