/*
 * Holds a triangle mesh and describes it to the physics world, which compares that description
 * with its last one to decide when to build a new Bullet shape. setMesh and validate share one
 * check, so a bad mesh is refused before it replaces the old one, and fields edited directly can
 * be tested again later.
 */
#include "platform/physics/mesh_collider.h"

#include <string>

#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(MeshCollider)

namespace {
Status check(const std::vector<Vec3>& vertices, const std::vector<uint32_t>& indices) {
  if (indices.empty()) return Status::error("the mesh has no triangles");
  if (indices.size() % 3 != 0)
    return Status::error("the mesh has " + std::to_string(indices.size()) +
                         " indices, which is not three per triangle");
  for (size_t i = 0; i < indices.size(); ++i)
    if (indices[i] >= vertices.size())
      return Status::error("index " + std::to_string(i) + " (" + std::to_string(indices[i]) +
                           ") points past the " + std::to_string(vertices.size()) + " vertices");
  return Status::ok();
}
}  // namespace

Status MeshCollider::setMesh(std::vector<Vec3> newVertices, std::vector<uint32_t> newIndices) {
  Status s = check(newVertices, newIndices);
  if (!s) return s;
  vertices = std::move(newVertices);
  indices = std::move(newIndices);
  // The counts in shapeDesc cannot tell two meshes of equal size apart; this number does.
  ++revision_;
  return Status::ok();
}

Status MeshCollider::validate() const { return check(vertices, indices); }

ColliderShapeDesc MeshCollider::shapeDesc() const {
  ColliderShapeDesc d;
  d.kind = ColliderShapeDesc::Kind::Mesh;
  d.revision = revision_;
  d.size = Vec3{float(vertices.size()), float(indices.size()), 0.0f};  // notices direct edits of the counts
  return d;
}

}  // namespace racer
