#pragma once
// Mesh: triangles with per-vertex positions, normals, uvs and colours, split into
// sub-meshes that each take one material of a MeshRenderer.
//
// Winding: a triangle's front is the side from which its corners run clockwise
// (the usual rule in our left-handed world); the renderer culls back faces.
// Meshes come from code (the track builder, car bodies), from the built-in
// primitives ("cube", "sphere", "cylinder", "plane", "quad") or from
// assets/meshes/<name>.json:
//   {"positions": [[x, y, z], ...], "normals": [[x, y, z], ...] (optional),
//    "uvs": [[u, v], ...] (optional), "colors": [[r, g, b, a], ...] (optional),
//    "indices": [i0, i1, i2, ...], "subMeshes": [[firstIndex, indexCount], ...] (optional)}
// Missing normals are computed from the triangles.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/core/result.h"
#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace racer {

class AssetDatabase;

class Mesh : public Asset {
 public:
  struct SubMesh {
    uint32_t firstIndex = 0;  ///< offset into indices
    uint32_t indexCount = 0;  ///< multiple of 3
  };

  std::vector<Vec3> positions;   ///< object space (m)
  std::vector<Vec3> normals;     ///< unit length, one per position (or empty)
  std::vector<Vec2> uvs;         ///< one per position (or empty)
  std::vector<Color> colors;     ///< one per position (or empty: white)
  std::vector<uint32_t> indices; ///< three per triangle
  /// Index ranges drawn with material 0, 1, ...; empty means one range over all indices.
  std::vector<SubMesh> subMeshes;

  Mesh() = default;
  /// A copy is a new mesh for the renderer (it gets its own version).
  Mesh(const Mesh& other);
  Mesh& operator=(const Mesh& other);

  /// Set on a mesh that is only drawn: once the renderer has uploaded it, it frees the vectors
  /// above (the counts, draw ranges, bounds and version stay, and the GPU copy is kept while
  /// the mesh exists). Code that changes such a mesh later fills every vector again and calls
  /// markChanged. Reading a released mesh's data (copying it, normals, bounds, validate, an
  /// upload) fails an assertion.
  bool releaseAfterUpload = false;
  /// The renderer has freed the vectors (and no markChanged since).
  bool cpuCopyReleased() const { return released_; }
  /// Frees the vectors, keeping the counts, draw ranges and bounds (the renderer calls it
  /// after an upload of a mesh marked releaseAfterUpload).
  void releaseCpuCopy();

  size_t vertexCount() const { return released_ ? releasedVertices_ : positions.size(); }
  size_t indexCount() const { return released_ ? releasedIndices_ : indices.size(); }
  size_t triangleCount() const { return indexCount() / 3; }
  /// The sub-meshes as drawn (one range over all indices when none were given).
  std::vector<SubMesh> drawRanges() const;
  /// Expires when this mesh is destroyed (caches keyed by a mesh's address use it).
  std::weak_ptr<const void> lifetime() const { return lifetime_; }

  /// Area-weighted vertex normals from the triangles (front side as described above).
  void recalculateNormals();
  /// Object-space box around the positions; call after editing them (or call markChanged).
  void recalculateBounds();
  const Vec3& boundsMin() const { return boundsMin_; }
  const Vec3& boundsMax() const { return boundsMax_; }

  /// Recomputes the bounds and tells renderers to upload the mesh again. Call after changing
  /// the vectors of a mesh that is already on screen.
  void markChanged();
  /// Unique across the process: no two meshes ever share a version, and every change
  /// gives a new one, so (address, version) tells the renderer whether its copy is current.
  uint64_t version() const { return version_; }

  /// Checks sizes and indices; the message names `label`.
  Status validate(const std::string& label) const;

  /// Reads the JSON format above; errors name `label` and the JSON pointer.
  static Result<std::unique_ptr<Mesh>> fromJson(const nlohmann::json& document,
                                                const std::string& label);
  /// The AssetDatabase loader: a built-in primitive name, else assets/meshes/<name>.json.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);

 private:
  Vec3 boundsMin_;
  Vec3 boundsMax_;
  static uint64_t nextVersion();
  uint64_t version_ = nextVersion();
  bool released_ = false;
  size_t releasedVertices_ = 0, releasedIndices_ = 0;
  std::vector<SubMesh> releasedRanges_;  // drawRanges() of the released data
  std::shared_ptr<const char> lifetime_ = std::make_shared<const char>(0);  // a new one per mesh
};

}  // namespace racer
