/*
 * Packs a mesh's separate arrays into one interleaved vertex buffer and an index buffer, and draws
 * index ranges from them. The vertex array object set up during upload records the whole layout,
 * so drawing binds nothing else. A later upload refills the same GL objects. Upload, drawing and
 * destruction need the GL context that holds these objects to be current.
 */
#include "platform/render/gpu_mesh.h"

#include <cstddef>

#include "platform/core/errors.h"
#include "platform/render/gl.h"

namespace racer {

namespace {
struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  uint8_t color[4];
};

// Rounds to the nearest step: 0.5 becomes 127.5 + 0.5 = 128. Values outside 0..1 are clamped
// first.
uint8_t toByte(float v) { return uint8_t(mathf::clamp01(v) * 255.0f + 0.5f); }
}  // namespace

GpuMesh::~GpuMesh() {
  if (ebo_) glDeleteBuffers(1, &ebo_);
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void GpuMesh::upload(const Mesh& mesh) {
  RACER_ASSERT(!mesh.cpuCopyReleased());
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glGenBuffers(1, &ebo_);
  }
  std::vector<Vertex> vertices(mesh.positions.size());
  for (size_t i = 0; i < vertices.size(); ++i) {
    Vertex& v = vertices[i];
    const Vec3& p = mesh.positions[i];
    // Attribute arrays shorter than the positions are filled up with defaults: normal up, uv zero,
    // colour white.
    const Vec3 n = i < mesh.normals.size() ? mesh.normals[i] : Vec3::up();
    const Vec2 uv = i < mesh.uvs.size() ? mesh.uvs[i] : Vec2::zero();
    const Color c = i < mesh.colors.size() ? mesh.colors[i] : Color::white();
    v = {{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}};
  }
  // Bound first, because the element buffer binding and the attribute pointers are stored in
  // whichever vertex array is bound.
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ebo_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(mesh.indices.size() * sizeof(uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  const GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
  glBindVertexArray(0);
  indexCount_ = mesh.indices.size();
  ranges_ = mesh.drawRanges();
  version_ = mesh.version();
}

void GpuMesh::draw(uint32_t first, uint32_t count) const {
  if (count == 0) return;
  glBindVertexArray(vao_);
  // The last argument is a byte offset into the index buffer: first = 6 gives 24.
  glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_INT,
                 reinterpret_cast<void*>(size_t(first) * sizeof(uint32_t)));
}

}  // namespace racer
