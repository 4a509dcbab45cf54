/*
 * Turns rings, outlines and profiles into triangles, kept in one index list per part over vertex
 * arrays that the parts share. The shape methods append corners through vertex() and pass the
 * returned indices to triangle(), which settles the winding and drops triangles without area;
 * bevelBox() and disc() get there through face(). Corners are not merged, so neighbouring faces
 * can carry different normals at one point. lining() reads back triangles built earlier, so it has
 * to follow the shape it lines. finish() comes last, because it moves the vertex arrays out.
 */
#include "vehicle/part_mesh_builder.h"

#include <algorithm>
#include <cmath>

#include "platform/math/mathf.h"

namespace racer {

namespace {

constexpr float kSamePoint = 1e-6f;  // squared distance under which two points are one

bool same(const Vec3& a, const Vec3& b) { return (a - b).sqrLength() < kSamePoint; }

}  // namespace

// The three arrays grow together, so one index serves position, normal and texture coordinate. The
// coordinate comes straight from the position: (1, 2, 5) gives (3, 5).
uint32_t PartMeshBuilder::vertex(const Vec3& p, const Vec3& n) {
  positions_.push_back(p);
  normals_.push_back(n);
  uvs_.push_back({p.x + p.y, p.z});
  return uint32_t(positions_.size() - 1);
}

// The cross product's length is twice the area, so the first test drops collapsed triangles,
// though their vertices stay in the arrays. When the product points against `facing`, swapping b
// and c reverses the winding.
void PartMeshBuilder::triangle(int part, uint32_t a, uint32_t b, uint32_t c, const Vec3& facing) {
  const Vec3 n = Vec3::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
  if (n.sqrLength() < 1e-10f) return;
  std::vector<uint32_t>& out = parts_[size_t(part)];
  if (Vec3::dot(n, facing) < 0) std::swap(b, c);
  out.push_back(a);
  out.push_back(b);
  out.push_back(c);
}

void PartMeshBuilder::loft(const LoftRings& loft, const PartOf& partOf, size_t refStation,
                           size_t refSegment, const Vec3& refOutward) {
  const auto& R = loft.rings;
  if (R.size() < 2 || R[0].size() < 2) return;
  const size_t stations = R.size(), points = R[0].size();
  // An open ring of 5 points has 4 segments, a closed one 5: the last runs from point 4 back to
  // point 0 through the remainder in at().
  const size_t segments = loft.closed ? points : points - 1;
  auto at = [&](size_t s, size_t r) -> const Vec3& { return R[s][r % points]; };
  auto creased = [&](size_t r) { return r < loft.crease.size() && loft.crease[r] != 0; };
  // Two rings at the same place along the loft: the quads between them form a step.
  auto step = [&](size_t s) {
    // Only z is compared, so this suits lofts that run along Z; one point that differs in z makes
    // the quads ordinary ones.
    for (size_t r = 0; r < points; ++r) {
      const Vec3 d = R[s + 1][r] - R[s][r];
      if (std::fabs(d.z) > 1e-5f) return false;
    }
    return true;
  };
  std::vector<uint8_t> steps(stations - 1);
  for (size_t s = 0; s + 1 < stations; ++s) steps[s] = step(s) ? 1 : 0;

  // The quad's face normal, from its diagonals (sound for quads with a collapsed corner).
  auto faceNormal = [&](size_t s, size_t seg) {
    const Vec3 a = at(s, seg), b = at(s, seg + 1), c = at(s + 1, seg + 1), d = at(s + 1, seg);
    return Vec3::cross((b + c) - (a + d), (d + c) - (a + b));
  };
  // One reference quad settles the sign for the whole loft, since the quads share one index order.
  // Indices past the end are clamped to the last quad.
  const float sign =
      Vec3::dot(faceNormal(std::min(refStation, stations - 2), std::min(refSegment, segments - 1)),
                refOutward) < 0 ? -1.0f : 1.0f;

  // Tangent across the ring at point r, as seen from segment seg (r == seg: the segment after).
  auto ringTangent = [&](size_t s, size_t r, size_t seg) {
    // At a crease or an open end the tangent uses only the side `seg` lies on, so the two segments
    // meeting there can get different normals; elsewhere it spans both neighbours.
    const bool oneSided = creased(r % points) || (!loft.closed && (r == 0 || r + 1 >= points));
    auto walk = [&](size_t from, int dir) {
      // The next point along the ring that is not the same point.
      size_t i = from;
      // The count ends the walk when all points coincide. The starting point is then returned, the
      // tangent is zero, and the corner keeps its face normal.
      for (size_t n = 0; n < points; ++n) {
        if (dir > 0) {
          if (!loft.closed && i + 1 >= points) break;
          i = (i + 1) % points;
        } else {
          if (!loft.closed && i == 0) break;
          i = (i + points - 1) % points;
        }
        if (!same(at(s, i), at(s, from))) return at(s, i);
        if (creased(i)) break;
      }
      return at(s, from);
    };
    const Vec3& p = at(s, r);
    if (oneSided) return seg == r % points ? walk(r % points, +1) - p : p - walk(r % points, -1);
    return walk(r % points, +1) - walk(r % points, -1);
  };
  // Tangent along the loft at station s for the quad between q and q + 1.
  auto stationTangent = [&](size_t s, size_t r, size_t q) {
    // Neighbours across a step are left out, so the jump in the outline does not bend the shading
    // of the surface beside it.
    const bool prevOk = s > 0 && !steps[s - 1];
    const bool nextOk = s + 1 < stations && !steps[s];
    const Vec3 prev = prevOk ? at(s - 1, r) : at(s, r);
    const Vec3 next = nextOk ? at(s + 1, r) : at(s, r);
    Vec3 t = next - prev;
    if (t.sqrLength() < 1e-12f) t = at(q + 1, r) - at(q, r);
    return t;
  };

  for (size_t s = 0; s + 1 < stations; ++s) {
    for (size_t seg = 0; seg < segments; ++seg) {
      const int part = partOf(s, seg);
      if (part < 0) continue;
      Vec3 f = faceNormal(s, seg) * sign;
      if (f.sqrLength() < 1e-10f) continue;
      f = f.normalized();
      const size_t corner[4][2] = {{s, seg}, {s, seg + 1}, {s + 1, seg + 1}, {s + 1, seg}};
      Vec3 smooth[4];
      for (int k = 0; k < 4; ++k) {
        const size_t cs = corner[k][0], cr = corner[k][1];
        // The face normal is the default: it stays for steps and wherever the two tangents are
        // parallel or zero.
        smooth[k] = f;
        if (steps[s]) continue;
        const Vec3 tr = ringTangent(cs, cr, seg);
        const Vec3 ts = stationTangent(cs, cr % points, s);
        Vec3 n = Vec3::cross(tr, ts);
        // Ring and loft run the same way as the face normal's diagonals do.
        if (Vec3::dot(n, f) < 0) n = -n;
        if (n.sqrLength() > 1e-10f) smooth[k] = n.normalized();
      }
      // Two triangles, each facing the quad's way; a corner whose smooth normal strays too far
      // from its triangle's face takes the face's instead (so nothing is lit from behind).
      static constexpr int kTriangles[2][3] = {{0, 1, 2}, {0, 2, 3}};
      // Corners are added per triangle, so a full quad takes six vertices, and one with two
      // adjacent corners at the same point gives a single triangle.
      for (const auto& tri : kTriangles) {
        const Vec3 p0 = at(corner[tri[0]][0], corner[tri[0]][1]);
        const Vec3 p1 = at(corner[tri[1]][0], corner[tri[1]][1]);
        const Vec3 p2 = at(corner[tri[2]][0], corner[tri[2]][1]);
        Vec3 ft = Vec3::cross(p1 - p0, p2 - p0);
        if (ft.sqrLength() < 1e-10f) continue;
        if (Vec3::dot(ft, f) < 0) ft = -ft;
        ft = ft.normalized();
        uint32_t idx[3];
        for (int k = 0; k < 3; ++k) {
          const Vec3& n = smooth[tri[k]];
          idx[k] = vertex(at(corner[tri[k]][0], corner[tri[k]][1]), Vec3::dot(n, ft) > 0.25f ? n : ft);
        }
        triangle(part, idx[0], idx[1], idx[2], ft);
      }
    }
  }
}

// Summing the fan's cross products gives twice the polygon's area along its normal, so a few
// collinear corners do no harm. Polygons without area leave before adding a vertex.
void PartMeshBuilder::face(int part, std::vector<Vec3> corners, const Vec3& outward) {
  if (corners.size() < 3) return;
  Vec3 n;
  for (size_t i = 1; i + 1 < corners.size(); ++i)
    n += Vec3::cross(corners[i] - corners[0], corners[i + 1] - corners[0]);
  if (Vec3::dot(n, outward) < 0) n = -n;
  if (n.sqrLength() < 1e-10f) return;
  const Vec3 unit = n.normalized();
  const uint32_t base = vertex(corners[0], unit);
  for (size_t i = 1; i < corners.size(); ++i) vertex(corners[i], unit);
  // Relies on the corners having been appended in one run: four corners give (base, base + 1, base
  // + 2) and (base, base + 2, base + 3).
  for (uint32_t i = 1; i + 1 < corners.size(); ++i) triangle(part, base, base + i, base + i + 1, unit);
}

void PartMeshBuilder::bevelBox(int part, const Vec3& c, const Vec3& half, float bevel,
                               const Vec3& right, const Vec3& up, const Vec3& forward) {
  // Stops at 95% of the smaller half size, so the straight sides keep some width: halves 1 and 0.5
  // with bevel 0.6 give 0.475. With bevel 0 the corner strips have no area and face() drops them.
  const float b = std::clamp(bevel, 0.0f, std::min(half.x, half.z) * 0.95f);
  // The outline in the right-forward plane: a rectangle with its corners cut.
  const Vec2 outline[8] = {{half.x - b, half.z},  {half.x, half.z - b},   {half.x, -half.z + b},
                           {half.x - b, -half.z}, {-half.x + b, -half.z}, {-half.x, -half.z + b},
                           {-half.x, half.z - b}, {-half.x + b, half.z}};
  auto pt = [&](const Vec2& o, float y) { return c + right * o.x + up * y + forward * o.y; };
  std::vector<Vec3> top, bottom;
  for (const Vec2& o : outline) {
    top.push_back(pt(o, half.y));
    bottom.push_back(pt(o, -half.y));
  }
  face(part, top, up);
  face(part, bottom, -up);
  for (size_t i = 0; i < 8; ++i) {
    const size_t j = (i + 1) % 8;
    const Vec2 mid = (outline[i] + outline[j]) * 0.5f;
    face(part, {bottom[i], bottom[j], top[j], top[i]}, right * mid.x + forward * mid.y);
  }
}

void PartMeshBuilder::cylinder(int part, const Vec3& a, const Vec3& b, float radius, int segments) {
  const Vec3 axis = (b - a).normalized();
  if (axis == Vec3::zero() || segments < 3) return;
  // The helper must not be parallel to the axis, or the cross product would vanish; near-vertical
  // axes therefore use right instead of up.
  const Vec3 helper = std::fabs(axis.y) < 0.9f ? Vec3::up() : Vec3::right();
  const Vec3 u = Vec3::cross(helper, axis).normalized(), v = Vec3::cross(axis, u);
  std::vector<Vec3> ra, rb, dirs;
  for (int i = 0; i < segments; ++i) {
    const float t = float(i) / float(segments) * 2.0f * mathf::kPi;
    const Vec3 d = u * std::cos(t) + v * std::sin(t);
    dirs.push_back(d);
    ra.push_back(a + d * radius);
    rb.push_back(b + d * radius);
  }
  // Sides take the radial directions as normals and so shade round, while the caps get their own
  // vertices from face(), which keeps the rims hard.
  for (int i = 0; i < segments; ++i) {
    const size_t j = size_t((i + 1) % segments), k = size_t(i);
    const uint32_t i0 = vertex(ra[k], dirs[k]), i1 = vertex(ra[j], dirs[j]);
    const uint32_t i2 = vertex(rb[j], dirs[j]), i3 = vertex(rb[k], dirs[k]);
    const Vec3 out = dirs[k] + dirs[j];
    triangle(part, i0, i1, i2, out);
    triangle(part, i0, i2, i3, out);
  }
  face(part, ra, -axis);
  face(part, rb, axis);
}

void PartMeshBuilder::revolve(int part, const std::vector<Vec2>& profile, int segments,
                              float outwardSign, const std::vector<uint8_t>& crease) {
  const size_t n = profile.size();
  if (n < 2 || segments < 3) return;
  auto creased = [&](size_t i) { return i < crease.size() && crease[i] != 0; };
  // Profile normal at point i seen from segment seg, as (along the axis, away from it).
  auto normal2 = [&](size_t i, size_t seg) {
    Vec2 t;
    if (creased(i) || i == 0 || i + 1 == n)
      t = seg == i ? (i + 1 < n ? profile[i + 1] - profile[i] : profile[i] - profile[i - 1])
                   : (i > 0 ? profile[i] - profile[i - 1] : profile[i + 1] - profile[i]);
    else
      t = profile[i + 1] - profile[i - 1];
    // The tangent turned by a quarter: an edge along +x, (1, 0), gives (0, 1) for outwardSign +1,
    // away from the axis. Coinciding points fall back to a normal along the axis.
    Vec2 nn{-t.y * outwardSign, t.x * outwardSign};
    const float len = std::sqrt(nn.x * nn.x + nn.y * nn.y);
    return len > 0 ? Vec2{nn.x / len, nn.y / len} : Vec2{outwardSign, 0};
  };
  for (int k = 0; k < segments; ++k) {
    const float a0 = float(k) / float(segments) * 2.0f * mathf::kPi;
    const float a1 = float(k + 1) / float(segments) * 2.0f * mathf::kPi;
    const float s0 = std::sin(a0), c0 = std::cos(a0), s1 = std::sin(a1), c1 = std::cos(a1);
    for (size_t i = 0; i + 1 < n; ++i) {
      const Vec2 p = profile[i], q = profile[i + 1];
      const Vec2 np = normal2(i, i), nq = normal2(i + 1, i);
      const uint32_t v0 = vertex({p.x, p.y * s0, p.y * c0}, Vec3{np.x, np.y * s0, np.y * c0});
      const uint32_t v1 = vertex({p.x, p.y * s1, p.y * c1}, Vec3{np.x, np.y * s1, np.y * c1});
      const uint32_t v2 = vertex({q.x, q.y * s1, q.y * c1}, Vec3{nq.x, nq.y * s1, nq.y * c1});
      const uint32_t v3 = vertex({q.x, q.y * s0, q.y * c0}, Vec3{nq.x, nq.y * s0, nq.y * c0});
      const Vec3 facing = normals_[v0] + normals_[v1] + normals_[v2] + normals_[v3];
      // Where a profile point lies on the axis, two corners coincide and triangle() drops that
      // half of the quad.
      triangle(part, v0, v1, v2, facing);
      triangle(part, v0, v2, v3, facing);
    }
  }
}

// Fewer than three segments add nothing, since face() rejects the ring.
void PartMeshBuilder::disc(int part, float x, float radius, int segments, float facing) {
  std::vector<Vec3> ring;
  for (int i = 0; i < segments; ++i) {
    const float a = float(i) / float(segments) * 2.0f * mathf::kPi;
    ring.push_back({x, std::sin(a) * radius, std::cos(a) * radius});
  }
  face(part, ring, {facing, 0, 0});
}

void PartMeshBuilder::lining(int from, size_t mark, int to, float inset) {
  // Copied first, because triangle() grows the same list when `from` equals `to`. `mark` is what
  // mark(from) returned before the shape was added.
  const std::vector<uint32_t> source(parts_[size_t(from)].begin() + long(mark),
                                     parts_[size_t(from)].end());
  for (size_t t = 0; t + 2 < source.size(); t += 3) {
    const Vec3 a = positions_[source[t]], b = positions_[source[t + 1]], c = positions_[source[t + 2]];
    const Vec3 face = Vec3::cross(b - a, c - a);
    if (face.sqrLength() < 1e-10f) continue;
    const Vec3 n = face.normalized();  // the source faces this way (it was wound so)
    // A triangle at y = 1 facing up, with inset 0.02, gives one at y = 0.98 facing down.
    const uint32_t v0 = vertex(a - n * inset, -n), v1 = vertex(b - n * inset, -n), v2 = vertex(c - n * inset, -n);
    triangle(to, v0, v1, v2, -n);
  }
}

std::unique_ptr<Mesh> PartMeshBuilder::finish() {
  auto mesh = std::make_unique<Mesh>();
  mesh->positions = std::move(positions_);
  mesh->normals = std::move(normals_);
  mesh->uvs = std::move(uvs_);
  // Empty parts get a range too, so sub-mesh numbers equal part numbers: lists of 6, 0 and 3
  // indices give ranges starting at 0, 6 and 6.
  for (const std::vector<uint32_t>& part : parts_) {
    Mesh::SubMesh range;
    range.firstIndex = uint32_t(mesh->indices.size());
    range.indexCount = uint32_t(part.size());
    mesh->indices.insert(mesh->indices.end(), part.begin(), part.end());
    mesh->subMeshes.push_back(range);
  }
  mesh->recalculateBounds();
  return mesh;
}

}  // namespace racer
