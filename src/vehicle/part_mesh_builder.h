#pragma once
// PartMeshBuilder: triangles sorted into sub-meshes, for meshes made in code (car bodies and
// wheels). Lofts through rings of points get smooth normals along and across the rings, with
// hard edges where a ring point is marked as a crease; small parts are flat-shaded polygons.
// Triangles always face the way their normals point (clockwise seen from the front, as the
// renderer expects), whatever order the points come in.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/math/vec2.h"
#include "platform/math/vec3.h"
#include "platform/render/mesh.h"

namespace racer {

/// Rings of points, one ring per station, every ring with the same number of points.
struct LoftRings {
  std::vector<std::vector<Vec3>> rings;  ///< [station][point]
  std::vector<uint8_t> crease;           ///< per point index: 1 = hard edge across the loft
  bool closed = true;                    ///< the last point of a ring joins the first
};

class PartMeshBuilder {
 public:
  explicit PartMeshBuilder(int parts) : parts_(size_t(parts)) {}

  /// Which sub-mesh a quad of the loft goes to (-1 leaves it out): the quad between stations
  /// `station` and `station + 1`, ring points `segment` and `segment + 1`.
  using PartOf = std::function<int(size_t station, size_t segment)>;

  /// Quads between consecutive rings. The normals are oriented so that the quad
  /// (`refStation`, `refSegment`) faces `refOutward`. Quads between two rings at the same
  /// place along the loft (a step in the outline) are flat-shaded.
  void loft(const LoftRings& loft, const PartOf& partOf, size_t refStation, size_t refSegment,
            const Vec3& refOutward);

  /// A planar convex polygon, flat-shaded; its front is turned towards `outward`.
  void face(int part, std::vector<Vec3> corners, const Vec3& outward);
  /// A box with bevelled vertical edges along its own axes: centre, half sizes, and the
  /// rotation given by its right/up/forward axes (unit, orthogonal). `bevel` <= the half sizes.
  void bevelBox(int part, const Vec3& centre, const Vec3& half, float bevel,
                const Vec3& right = Vec3::right(), const Vec3& up = Vec3::up(),
                const Vec3& forward = Vec3::forward());
  /// A closed cylinder from `a` to `b` with `segments` sides.
  void cylinder(int part, const Vec3& a, const Vec3& b, float radius, int segments);
  /// A profile (x along the axis, r the distance from it) turned round the X axis in `segments`
  /// steps; normals point away from the axis for a profile whose points run so that the
  /// surface faces `outwardSign` (+1 away from the axis, -1 towards it).
  void revolve(int part, const std::vector<Vec2>& profile, int segments, float outwardSign,
               const std::vector<uint8_t>& crease = {});
  /// A disc round the X axis at `x` facing +X (`facing` = +1) or -X (-1).
  void disc(int part, float x, float radius, int segments, float facing);

  /// Copies every triangle of part `from` added since `mark` into part `to`, turned to face
  /// the other way and moved `inset` metres against its normal (linings seen from inside).
  size_t mark(int part) const { return parts_[size_t(part)].size(); }
  void lining(int from, size_t mark, int to, float inset);

  size_t vertexCount() const { return positions_.size(); }
  std::unique_ptr<Mesh> finish();

 private:
  uint32_t vertex(const Vec3& p, const Vec3& n);
  /// One triangle, wound to face `facing`; skipped when it has no area.
  void triangle(int part, uint32_t a, uint32_t b, uint32_t c, const Vec3& facing);

  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<std::vector<uint32_t>> parts_;
};

}  // namespace racer
