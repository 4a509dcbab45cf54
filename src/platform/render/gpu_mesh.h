#pragma once
// GpuMesh: a Mesh uploaded to OpenGL (one interleaved vertex buffer, 32-bit indices).
#include <cstdint>
#include <vector>

#include "platform/render/mesh.h"

namespace racer {

class GpuMesh {
 public:
  GpuMesh() = default;
  ~GpuMesh();
  GpuMesh(const GpuMesh&) = delete;
  GpuMesh& operator=(const GpuMesh&) = delete;

  /// (Re)uploads `mesh`.
  void upload(const Mesh& mesh);
  /// Draws `count` indices from `first` (the VAO must not be bound by anyone else meanwhile).
  void draw(uint32_t first, uint32_t count) const;
  const std::vector<Mesh::SubMesh>& ranges() const { return ranges_; }
  uint64_t version() const { return version_; }
  size_t triangleCount() const { return indexCount_ / 3; }

 private:
  unsigned vao_ = 0, vbo_ = 0, ebo_ = 0;
  size_t indexCount_ = 0;
  std::vector<Mesh::SubMesh> ranges_;
  uint64_t version_ = 0;
};

}  // namespace racer
