#pragma once
// StreamGeometry: triangles rebuilt every frame (particle quads, trail ribbons), kept in
// one vertex buffer that is refilled each draw.
#include <cstdint>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vec2.h"
#include "platform/math/vec3.h"

namespace racer {

class StreamGeometry {
 public:
  struct Vertex {
    float position[3];
    float uv[2];
    uint8_t color[4];
  };

  StreamGeometry() = default;
  ~StreamGeometry();
  StreamGeometry(const StreamGeometry&) = delete;
  StreamGeometry& operator=(const StreamGeometry&) = delete;

  void clear() { vertices_.clear(); }
  bool empty() const { return vertices_.empty(); }
  size_t vertexCount() const { return vertices_.size(); }
  void add(const Vec3& p, const Vec2& uv, const Color& c);
  /// Two triangles a-b-c, a-c-d (drawn without culling, so the winding does not matter).
  void addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d, const Color& ca,
               const Color& cb, const Color& cc, const Color& cd, float u0 = 0, float u1 = 1);
  /// Uploads and draws everything added since clear().
  void draw();

 private:
  std::vector<Vertex> vertices_;
  unsigned vao_ = 0, vbo_ = 0;
  size_t capacity_ = 0;
};

}  // namespace racer
