/*
 * Takes in meshes made in code and brings their bounds up to date first.
 */
#include "platform/render/mesh_filter.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(MeshFilter)

void MeshFilter::setMesh(std::shared_ptr<Mesh> ownMesh) {
  if (ownMesh) ownMesh->recalculateBounds();
  own_ = std::move(ownMesh);
}

}  // namespace racer
