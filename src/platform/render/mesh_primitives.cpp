#include "platform/render/mesh_primitives.h"

#include <cmath>

#include "platform/core/errors.h"

namespace racer {

namespace {

void finish(Mesh& m) {
  m.colors.assign(m.positions.size(), Color::white());
  m.recalculateBounds();
}

// A flat rectangle seen from the side its normal points to: `right` and `up` are the
// viewer's axes there, half extents included. Corners run clockwise from that side.
void addFace(Mesh& m, const Vec3& centre, const Vec3& right, const Vec3& up, const Vec3& normal) {
  const uint32_t base = uint32_t(m.positions.size());
  const Vec3 corners[4] = {centre - right - up, centre - right + up, centre + right + up,
                           centre + right - up};
  const Vec2 uv[4] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
  for (int i = 0; i < 4; ++i) {
    m.positions.push_back(corners[i]);
    m.normals.push_back(normal);
    m.uvs.push_back(uv[i]);
  }
  for (uint32_t i : {0u, 1u, 2u, 0u, 2u, 3u}) m.indices.push_back(base + i);
}

}  // namespace

std::unique_ptr<Mesh> MeshPrimitives::cube() {
  auto m = std::make_unique<Mesh>();
  const Vec3 normals[6] = {Vec3::right(), Vec3::left(), Vec3::up(),
                           Vec3::down(),  Vec3::forward(), Vec3::back()};
  for (const Vec3& n : normals) {
    // The viewer's up on each face: world up, except on the top and bottom faces.
    const Vec3 up = std::fabs(n.y) > 0.5f ? Vec3::forward() : Vec3::up();
    const Vec3 right = Vec3::cross(n, up);
    addFace(*m, n * 0.5f, right * 0.5f, up * 0.5f, n);
  }
  finish(*m);
  return m;
}

std::unique_ptr<Mesh> MeshPrimitives::sphere(int segments, int rings) {
  RACER_ASSERT(segments >= 3 && rings >= 2);
  auto m = std::make_unique<Mesh>();
  for (int r = 0; r <= rings; ++r) {
    const float theta = mathf::kPi * float(r) / float(rings);  // 0 at the top
    for (int s = 0; s <= segments; ++s) {
      const float phi = 2.0f * mathf::kPi * float(s) / float(segments);
      const Vec3 n{std::sin(theta) * std::sin(phi), std::cos(theta), std::sin(theta) * std::cos(phi)};
      m->positions.push_back(n * 0.5f);
      m->normals.push_back(n.normalized() == Vec3::zero() ? Vec3::up() : n.normalized());
      m->uvs.push_back({float(s) / float(segments), 1.0f - float(r) / float(rings)});
    }
  }
  const uint32_t row = uint32_t(segments + 1);
  for (uint32_t r = 0; r < uint32_t(rings); ++r) {
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
      // a-b along the ring above, c-d below; skip the triangles that collapse at the poles.
      if (r != 0) m->indices.insert(m->indices.end(), {a, c, b});
      if (r != uint32_t(rings) - 1) m->indices.insert(m->indices.end(), {b, c, d});
    }
  }
  finish(*m);
  return m;
}

std::unique_ptr<Mesh> MeshPrimitives::cylinder(int segments) {
  RACER_ASSERT(segments >= 3);
  auto m = std::make_unique<Mesh>();
  const float radius = 0.5f, half = 1.0f;
  // Side: two rings with a duplicated seam column.
  for (int s = 0; s <= segments; ++s) {
    const float phi = 2.0f * mathf::kPi * float(s) / float(segments);
    const Vec3 n{std::sin(phi), 0.0f, std::cos(phi)};
    for (int top = 0; top < 2; ++top) {
      m->positions.push_back(n * radius + Vec3{0, top ? half : -half, 0});
      m->normals.push_back(n);
      m->uvs.push_back({float(s) / float(segments), float(top)});
    }
  }
  for (uint32_t s = 0; s < uint32_t(segments); ++s) {
    const uint32_t b0 = s * 2, t0 = b0 + 1, b1 = b0 + 2, t1 = b0 + 3;
    m->indices.insert(m->indices.end(), {b0, t1, t0, b0, b1, t1});
  }
  // Caps: a centre and a ring each.
  for (int top = 0; top < 2; ++top) {
    const float y = top ? half : -half;
    const Vec3 n = top ? Vec3::up() : Vec3::down();
    const uint32_t centre = uint32_t(m->positions.size());
    m->positions.push_back({0, y, 0});
    m->normals.push_back(n);
    m->uvs.push_back({0.5f, 0.5f});
    for (int s = 0; s < segments; ++s) {
      const float phi = 2.0f * mathf::kPi * float(s) / float(segments);
      const float x = std::sin(phi), z = std::cos(phi);
      m->positions.push_back({x * radius, y, z * radius});
      m->normals.push_back(n);
      m->uvs.push_back({0.5f + 0.5f * x, 0.5f + 0.5f * z});
    }
    for (uint32_t s = 0; s < uint32_t(segments); ++s) {
      const uint32_t a = centre + 1 + s, b = centre + 1 + (s + 1) % uint32_t(segments);
      if (top) m->indices.insert(m->indices.end(), {centre, a, b});
      else m->indices.insert(m->indices.end(), {centre, b, a});
    }
  }
  finish(*m);
  return m;
}

std::unique_ptr<Mesh> MeshPrimitives::plane(int cells) {
  RACER_ASSERT(cells >= 1);
  auto m = std::make_unique<Mesh>();
  const float size = 10.0f;
  const uint32_t row = uint32_t(cells + 1);
  for (int j = 0; j <= cells; ++j) {
    for (int i = 0; i <= cells; ++i) {
      const float u = float(i) / float(cells), v = float(j) / float(cells);
      m->positions.push_back({(u - 0.5f) * size, 0.0f, (v - 0.5f) * size});
      m->normals.push_back(Vec3::up());
      m->uvs.push_back({u, v});
    }
  }
  for (uint32_t j = 0; j < uint32_t(cells); ++j) {
    for (uint32_t i = 0; i < uint32_t(cells); ++i) {
      const uint32_t a = j * row + i, b = a + 1, c = a + row, d = c + 1;
      // Seen from above (+Y) with +Z up the page: a bottom-left, c top-left, d top-right.
      m->indices.insert(m->indices.end(), {a, c, d, a, d, b});
    }
  }
  finish(*m);
  return m;
}

std::unique_ptr<Mesh> MeshPrimitives::quad() {
  auto m = std::make_unique<Mesh>();
  // Seen from -Z (the front), right is +X and up is +Y.
  addFace(*m, Vec3::zero(), Vec3::right() * 0.5f, Vec3::up() * 0.5f, Vec3::back());
  finish(*m);
  return m;
}

std::unique_ptr<Mesh> MeshPrimitives::byName(std::string_view name) {
  if (name == "cube") return cube();
  if (name == "sphere") return sphere();
  if (name == "cylinder") return cylinder();
  if (name == "plane") return plane();
  if (name == "quad") return quad();
  return nullptr;
}

}  // namespace racer
