#include "platform/render/mesh_filter.h"

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(MeshFilter)

void MeshFilter::setMesh(std::shared_ptr<Mesh> ownMesh) {
  // A mesh already drawn elsewhere whose CPU copy is gone still has the bounds it was drawn with.
  if (ownMesh && !ownMesh->cpuCopyReleased()) ownMesh->recalculateBounds();
  own_ = std::move(ownMesh);
}

}  // namespace racer
