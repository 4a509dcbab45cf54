#pragma once
// MeshCollider: a triangle mesh, for static geometry such as the track. The
// track builder hands its mesh over with setMesh(); small test meshes can be
// written in scene files as "vertices" ([[x, y, z], ...]) and "indices"
// (three per triangle).
//
// A mesh collider that ends up under a RigidBody collides as the convex hull of
// its vertices (concave shapes cannot move).
#include <cstdint>
#include <vector>

#include "platform/core/result.h"
#include "platform/physics/collider.h"

namespace racer {

class MeshCollider : public Collider {
 public:
  std::vector<Vec3> vertices;     ///< local-space vertex positions (m)
  std::vector<uint32_t> indices;  ///< three vertex indices per triangle

  /// Replaces the mesh. Fails (and keeps the old mesh) when the index count is not a multiple
  /// of three or an index points past the vertices.
  Status setMesh(std::vector<Vec3> newVertices, std::vector<uint32_t> newIndices);
  /// Checks vertices/indices as they are now.
  Status validate() const;
  size_t triangleCount() const { return indices.size() / 3; }

  ColliderShapeDesc shapeDesc() const override;

  template <class V>
  void reflect(V& v) {
    reflectBase(v);
    v("vertices", vertices)("indices", indices);
  }
  RACER_REFLECT()

 private:
  uint64_t revision_ = 0;
};

}  // namespace racer
