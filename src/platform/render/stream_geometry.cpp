/*
 * Gathers coloured triangles in memory and sends them to GL in one draw call. A batch is clear(),
 * then add() or addQuad(), then draw(); draw() keeps the vertices, so without clear() they would
 * be drawn again. The GL objects are made by the first draw that has vertices.
 */
#include "platform/render/stream_geometry.h"

#include <cstddef>

#include "platform/render/gl.h"

namespace racer {

namespace {
// Clamping keeps the value within a byte, and adding 0.5 rounds to nearest: 0.5 becomes 128.
uint8_t toByte(float v) { return uint8_t(mathf::clamp01(v) * 255.0f + 0.5f); }
}  // namespace

StreamGeometry::~StreamGeometry() {
  if (vbo_) glDeleteBuffers(1, &vbo_);
  if (vao_) glDeleteVertexArrays(1, &vao_);
}

void StreamGeometry::add(const Vec3& p, const Vec2& uv, const Color& c) {
  vertices_.push_back({{p.x, p.y, p.z}, {uv.x, uv.y}, {toByte(c.r), toByte(c.g), toByte(c.b), toByte(c.a)}});
}

void StreamGeometry::addQuad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d,
                             const Color& ca, const Color& cb, const Color& cc, const Color& cd,
                             float u0, float u1) {
  add(a, {u0, 0}, ca);
  add(b, {u0, 1}, cb);
  add(c, {u1, 1}, cc);
  add(a, {u0, 0}, ca);
  add(c, {u1, 1}, cc);
  add(d, {u1, 0}, cd);
}

void StreamGeometry::draw() {
  if (vertices_.empty()) return;
  if (!vao_) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    const GLsizei stride = sizeof(Vertex);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
    glEnableVertexAttribArray(3);
    // GL_TRUE scales the bytes back to 0..1 for the shader.
    glVertexAttribPointer(3, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, color)));
    glVertexAttrib3f(1, 0.0f, 1.0f, 0.0f);
  }
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const size_t bytes = vertices_.size() * sizeof(Vertex);
  // Doubling leaves room to grow: 1000 vertices of 24 bytes reserve 48000 bytes, enough for 2000
  // before the next increase. The capacity does not shrink.
  if (bytes > capacity_) capacity_ = bytes * 2;
  // A fresh store each frame: the driver need not wait for last frame's draws.
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
  glDrawArrays(GL_TRIANGLES, 0, GLsizei(vertices_.size()));
  glBindVertexArray(0);
}

}  // namespace racer
