/*
 * Hands out materials per slot, shared until material(i) swaps in a private copy, and registers
 * the renderer with the scene's RenderWorld on creation.
 */
#include "platform/render/mesh_renderer.h"

#include "platform/render/render_world.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(MeshRenderer)

Material* MeshRenderer::sharedMaterial(size_t i) const {
  return i < materials.size() ? materials[i].get() : nullptr;
}

bool MeshRenderer::hasOwnCopy(size_t i) const {
  // The pointers are compared because a slot may have been reassigned since its copy was made;
  // material(i) then copies the new one.
  return i < copies_.size() && copies_[i] && materials[i].get() == copies_[i].get();
}

Material& MeshRenderer::material(size_t i) {
  if (materials.size() <= i) materials.resize(i + 1);
  // copies_ must reach index i before it is written below.
  if (copies_.size() < materials.size()) copies_.resize(materials.size());
  if (hasOwnCopy(i)) return *copies_[i];
  const Material* source = materials[i].get();
  copies_[i] = source ? std::make_unique<Material>(*source) : std::make_unique<Material>();
  // The copy keeps the shared name, so a copy of this object names the shared material.
  materials[i].set(copies_[i].get());
  return *copies_[i];
}

void MeshRenderer::onCreate() { scene().system<RenderWorld>().add(*this); }

}  // namespace racer
