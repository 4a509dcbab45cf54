/*
 * Checks ray casts in two ways. Through a PhysicsWorld, cast() switches the rayIndex setting and
 * runs one raycast, and sameHit() compares two such results within a tolerance. On a
 * StaticRayIndex, sameIndexHit() sends one segment through raycast() and raycastTree() and accepts
 * no difference, and compareRandomRays() feeds it seeded rays aimed around Mesh data that the
 * caller has already added to the index. exactDistance() stands apart: it tries every triangle of
 * a MeshCollider as a slow reference.
 */
#pragma once
// Shared by the ray index tests of the engine and of the shipped tracks: casts through the index
// and through Bullet, and comparisons of the grid's hits with the hierarchy's.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/math/quat.h"
#include "platform/math/random.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/raycast_hit.h"
#include "platform/physics/static_ray_index.h"
#include "platform/scene/game_object.h"

namespace racer::test {

// Starts from a copy of the current settings, so the other settings keep their values.
inline void setRayIndex(PhysicsWorld& world, bool on) {
  PhysicsWorld::Settings s = world.settings();
  s.rayIndex = on;
  world.setSettings(s);
}

// `hit` means something only when `found` is true.
struct Cast {
  bool found = false;
  RaycastHit hit;
};

// The chosen path stays switched on after the return, so a later world.raycast() takes the path of
// the last cast().
inline Cast cast(PhysicsWorld& world, bool indexed, const Vec3& from, const Vec3& dir, float reach,
          const RigidBody* ignore = nullptr, bool triggers = true) {
  setRayIndex(world, indexed);
  Cast c;
  c.found = world.raycast(from, dir, reach, c.hit, ignore, triggers);
  return c;
}

/// Both paths agree: same collider and body, distance, point and normal to rounding.
inline ::testing::AssertionResult sameHit(const Cast& bullet, const Cast& index, float tolerance = 1e-4f) {
  // The message gives the distance of the side that did hit; the other side has none to show.
  if (bullet.found != index.found)
    return ::testing::AssertionFailure()
           << "Bullet " << (bullet.found ? "hits" : "misses") << ", the index "
           << (index.found ? "hits" : "misses")
           << (bullet.found ? " (Bullet at " + std::to_string(bullet.hit.distance) + ")"
                            : " (index at " + std::to_string(index.hit.distance) + ")");
  // Two misses agree, and must leave here: the checks below read colliders that a miss does not
  // have.
  if (!bullet.found) return ::testing::AssertionSuccess();
  const RaycastHit& a = bullet.hit;
  const RaycastHit& b = index.hit;
  if (a.collider != b.collider || a.rigidbody != b.rigidbody)
    return ::testing::AssertionFailure()
           << "different colliders: '" << a.collider->gameObject().name() << "' and '"
           << b.collider->gameObject().name() << "'";
  if (std::fabs(a.distance - b.distance) > tolerance)
    return ::testing::AssertionFailure() << "distances " << a.distance << " and " << b.distance;
  if (Vec3::distance(a.point, b.point) > 2 * tolerance)
    return ::testing::AssertionFailure() << "points differ by " << Vec3::distance(a.point, b.point);
  // For unit normals 0.9999 allows about 0.8 degrees between them; a normal turned to the other
  // side gives -1 and fails.
  if (Vec3::dot(a.normal, b.normal) < 0.9999f)
    return ::testing::AssertionFailure()
           << "normals (" << a.normal.x << ", " << a.normal.y << ", " << a.normal.z << ") and ("
           << b.normal.x << ", " << b.normal.y << ", " << b.normal.z << ")";
  return ::testing::AssertionSuccess();
}

/// Distance (double precision) to the nearest triangle of `mesh` along the ray, or -1.
inline double exactDistance(const MeshCollider& mesh, const Vec3& from, const Vec3& dir) {
  const Transform& t = mesh.transform();
  // A unit direction makes the result a world distance whatever the length of `dir`.
  const Vec3 u = dir.normalized();
  const double o[3] = {from.x, from.y, from.z}, d[3] = {u.x, u.y, u.z};
  auto cross = [](const double* a, const double* b, double* out) {
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
  };
  auto dot = [](const double* a, const double* b) {
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
  };
  double best = -1;
  // Writing k + 2 < size, not k < size - 2, keeps the unsigned arithmetic from wrapping on an
  // empty mesh, which gives -1.
  for (size_t k = 0; k + 2 < mesh.indices.size(); k += 3) {
    double v[3][3];
    for (int m = 0; m < 3; ++m) {
      // Corners are moved to world space in float; double precision starts with the edge vectors.
      const Vec3 w = t.transformPoint(mesh.vertices[mesh.indices[k + size_t(m)]]);
      v[m][0] = w.x, v[m][1] = w.y, v[m][2] = w.z;
    }
    double e1[3], e2[3], s[3], p[3], q[3];
    for (int a = 0; a < 3; ++a)
      e1[a] = v[1][a] - v[0][a], e2[a] = v[2][a] - v[0][a], s[a] = o[a] - v[0][a];
    cross(d, e2, p);
    // Moller-Trumbore test. The determinant is near zero when the ray runs parallel to the
    // triangle or the triangle has no area; its sign is not checked, so both faces count.
    const double det = dot(e1, p);
    if (std::fabs(det) < 1e-18) continue;
    const double b1 = dot(s, p) / det;
    cross(s, e1, q);
    const double b2 = dot(d, q) / det;
    // b1 and b2 are the weights of the second and third corners. The slack keeps a ray on a shared
    // edge from slipping between both triangles by rounding.
    if (b1 < -1e-6 || b2 < -1e-6 || b1 + b2 > 1 + 1e-6) continue;
    const double dist = dot(e2, q) / det;
    // Triangles behind the start or touching it do not count; best < 0 lets the first hit in.
    if (dist > 0 && (best < 0 || dist < best)) best = dist;
  }
  return best;
}

/// The grid's answer and the hierarchy's are the same to the bit.
inline ::testing::AssertionResult sameIndexHit(const StaticRayIndex& index, const Vec3& from,
                                        const Vec3& to, float maxFraction = 1.0f) {
  StaticRayIndex::Hit grid, tree;
  const bool g = index.raycast(from, to, maxFraction, grid);
  const bool t = index.raycastTree(from, to, maxFraction, tree);
  auto where = [&] {
    return " for (" + std::to_string(from.x) + ", " + std::to_string(from.y) + ", " +
           std::to_string(from.z) + ") -> (" + std::to_string(to.x) + ", " + std::to_string(to.y) +
           ", " + std::to_string(to.z) + ")";
  };
  if (g != t)
    return ::testing::AssertionFailure()
           << "the grid " << (g ? "hits" : "misses") << ", the tree " << (t ? "hits" : "misses")
           << (g ? " (grid at " + std::to_string(grid.fraction) + ")"
                 : " (tree at " + std::to_string(tree.fraction) + ")")
           << where();
  if (!g) return ::testing::AssertionSuccess();
  // Owner and triangle must match too, so where several triangles are crossed at one fraction,
  // both searches have to settle on the same one.
  if (grid.fraction != tree.fraction || grid.owner != tree.owner ||
      grid.triangle != tree.triangle || grid.normal.x != tree.normal.x ||
      grid.normal.y != tree.normal.y || grid.normal.z != tree.normal.z)
    return ::testing::AssertionFailure()
           << "grid: owner " << grid.owner << " triangle " << grid.triangle << " at "
           << grid.fraction << ", tree: owner " << tree.owner << " triangle " << tree.triangle
           << " at " << tree.fraction << where();
  return ::testing::AssertionSuccess();
}

// Keeps the raw triangles beside the index, so that compareRandomRays() can aim at their edges.
struct Mesh {
  std::vector<Vec3> vertices;
  std::vector<uint32_t> indices;
  // Splits along the diagonal a-c, so the corners must be given in order around the quad.
  void quad(const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& d) {
    // Taken before the insert, as the new corners start there: a second quad gets 4, 5, 6 and 4,
    // 6, 7.
    const auto at = uint32_t(vertices.size());
    vertices.insert(vertices.end(), {a, b, c, d});
    indices.insert(indices.end(), {at, at + 1, at + 2, at, at + 2, at + 3});
  }
  void add(StaticRayIndex& index, uint32_t owner) const {
    index.addTriangles(vertices.data(), vertices.size(), indices.data(), indices.size(), owner);
  }
};

/// Rays of every kind over a mesh: `around` picks a place near the mesh's surface (and its
/// triangles for rays through points just inside and just outside their edges).
inline void compareRandomRays(const StaticRayIndex& index, const std::vector<Mesh>& meshes,
                       const std::function<Vec3(Random&)>& around, int count, uint64_t seed) {
  // The same seed and arguments repeat the same rays, so a failing ray number can be run again.
  Random random(seed);
  int hits = 0;
  for (int i = 0; i < count; ++i) {
    Vec3 from, to;
    float maxFraction = 1.0f;
    const Vec3 at = around(random);
    // Remainders 5 and 6 both reach the default case, so two rays in seven aim at triangle edges.
    switch (i % 7) {
      case 0:  // a wheel, tilted a little
        from = at + Vec3{0, random.range(0.2f, 0.8f), 0};
        to = from + Vec3{random.range(-0.15f, 0.15f), -1, random.range(-0.15f, 0.15f)} *
                        random.range(0.3f, 1.2f);
        break;
      case 1: {  // a feeler, level
        from = at + Vec3{0, 1, 0};
        const float a = random.range(0.0f, 6.2832f);
        to = from + Vec3{std::cos(a), 0, std::sin(a)} * random.range(3.0f, 18.0f);
        break;
      }
      case 2: {  // along an axis (a row or column of cells), some exactly level
        from = at + Vec3{0, random.range(0.0f, 2.0f), 0};
        const float len = random.range(-40.0f, 40.0f);
        // For example, i = 2 runs along z with a slope and i = 9 along x exactly level.
        const float dy = (i % 2) ? 0.0f : random.range(-0.5f, 0.5f);
        to = from + ((i / 7) % 2 ? Vec3{len, dy, 0} : Vec3{0, dy, len});
        break;
      }
      case 3:  // straight down from high up
        from = at + Vec3{0, random.range(0.5f, 30.0f), 0};
        to = from + Vec3{0, -random.range(1.0f, 40.0f), 0};
        break;
      case 4:  // anything, from anywhere around, part of the way
        from = at + Vec3{random.range(-30.0f, 30.0f), random.range(-3.0f, 20.0f),
                         random.range(-30.0f, 30.0f)};
        to = from +
             Vec3{random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f), random.range(-1.0f, 1.0f)} *
                 random.range(1.0f, 150.0f);
        // The other cases keep 1, the whole segment; here hits beyond the cut must be refused by
        // both searches.
        maxFraction = random.range(0.1f, 1.0f);
        break;
      default: {  // through a point of a triangle's edge, pushed in or out by up to twice
                  // the edge tolerance, from either side
        const Mesh& m = meshes[random.nextU32() % meshes.size()];
        // Needs at least one mesh, and a triangle in each, or the remainder divides by zero.
        const size_t tri = random.nextU32() % (m.indices.size() / 3);
        const Vec3 p0 = m.vertices[m.indices[tri * 3]], p1 = m.vertices[m.indices[tri * 3 + 1]],
                   p2 = m.vertices[m.indices[tri * 3 + 2]];
        const Vec3 n = Vec3::cross(p1 - p0, p2 - p0);
        // Skips the whole ray, not just the switch: a triangle without area has no normal to aim
        // by. The negated test also catches NaN.
        if (!(n.length() > 1e-6f)) continue;
        const Vec3 edge = p1 - p0;
        const Vec3 out = Vec3::cross(edge, n).normalized();  // in the plane, off the edge
        // Twice the area over the base. With legs of 1 the height is 1, and the push below is at
        // most 0.0002.
        const float height = n.length() / edge.length();
        // Runs 1% past both corners as well. The sign makes a positive push lead away from p2, out
        // of the triangle.
        const Vec3 target = p0 + edge * random.range(-0.01f, 1.01f) +
                            out * (height * 1e-4f * random.range(-2.0f, 2.0f)) *
                                (Vec3::dot(out, p2 - p0) > 0 ? -1.0f : 1.0f);
        const Vec3 dir =
            (n.normalized() +
             Vec3{random.range(-0.7f, 0.7f), random.range(-0.7f, 0.7f), random.range(-0.7f, 0.7f)})
                .normalized() *
            ((i % 2) ? 1.0f : -1.0f);
        // Start and end lie at least 0.05 from the target on opposite sides, so the segment passes
        // through it.
        const float before = random.range(0.05f, 3.0f);
        from = target - dir * before;
        to = target + dir * random.range(0.05f, 3.0f);
        break;
      }
    }
    StaticRayIndex::Hit h;
    // Counted by the tree alone, for the check after the loop.
    hits += index.raycastTree(from, to, maxFraction, h) ? 1 : 0;
    // A failure ends this function only; the calling test goes on.
    ASSERT_TRUE(sameIndexHit(index, from, to, maxFraction)) << "ray " << i;
  }
  // Guards against a run of shared misses that would prove little: 20000 rays need more than 5000
  // hits, and skipped rays still count towards the total.
  EXPECT_GT(hits, count / 4) << "many rays should hit something";
}

}  // namespace racer::test
