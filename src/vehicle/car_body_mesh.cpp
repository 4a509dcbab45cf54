#include "vehicle/car_body_mesh.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/math.h"

namespace racer {

namespace {

/// Flat-shaded convex faces sorted into sub-meshes.
class FaceBuilder {
 public:
  explicit FaceBuilder(int parts) : parts_(size_t(parts)) {}

  /// A planar convex polygon; its front is turned towards `outward` whatever the order given.
  void face(int part, std::vector<Vec3> corners, const Vec3& outward) {
    if (corners.size() < 3) return;
    Vec3 n = Vec3::cross(corners[1] - corners[0], corners[2] - corners[0]);
    if (Vec3::dot(n, outward) < 0) {
      std::reverse(corners.begin(), corners.end());
      n = -n;
    }
    const Vec3 unit = n.normalized();
    if (unit == Vec3::zero()) return;  // a collapsed face (a zero-sized part) adds nothing
    const uint32_t base = uint32_t(positions_.size());
    for (const Vec3& p : corners) {
      positions_.push_back(p);
      normals_.push_back(unit);
      uvs_.push_back({p.x, p.z});
    }
    std::vector<uint32_t>& out = parts_[size_t(part)];
    for (uint32_t i = 1; i + 1 < corners.size(); ++i) {
      out.push_back(base);
      out.push_back(base + i);
      out.push_back(base + i + 1);
    }
  }

  /// A convex solid given as two rings of the same size (bottom and top, or back and front):
  /// the two caps and the band between them, fronts facing away from `centre`.
  void loft(int bandPart, int capPart, const std::vector<Vec3>& a, const std::vector<Vec3>& b,
            const Vec3& centre) {
    const size_t n = a.size();
    auto centroid = [](const std::vector<Vec3>& pts) {
      Vec3 c;
      for (const Vec3& p : pts) c += p;
      return c / float(pts.size());
    };
    face(capPart, a, centroid(a) - centre);
    face(capPart, b, centroid(b) - centre);
    for (size_t i = 0; i < n; ++i) {
      const size_t j = (i + 1) % n;
      std::vector<Vec3> quad{a[i], a[j], b[j], b[i]};
      face(bandPart, quad, centroid(quad) - centre);
    }
  }

  std::unique_ptr<Mesh> finish() {
    auto mesh = std::make_unique<Mesh>();
    mesh->positions = std::move(positions_);
    mesh->normals = std::move(normals_);
    mesh->uvs = std::move(uvs_);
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

 private:
  std::vector<Vec3> positions_;
  std::vector<Vec3> normals_;
  std::vector<Vec2> uvs_;
  std::vector<std::vector<uint32_t>> parts_;
};

/// A box as a loft, for small parts (lights, wing).
void box(FaceBuilder& b, int part, const Vec3& lo, const Vec3& hi) {
  std::vector<Vec3> bottom{{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, lo.y, hi.z}, {lo.x, lo.y, hi.z}};
  std::vector<Vec3> top{{lo.x, hi.y, lo.z}, {hi.x, hi.y, lo.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
  b.loft(part, part, bottom, top, (lo + hi) * 0.5f);
}

/// The shape with every number kept inside its range, so bad numbers make an odd car, not a
/// broken mesh.
CarBodyShape clamped(const CarBodyShape& s) {
  CarBodyShape c = s;
  c.length = mathf::clamp(s.length, 2.5f, 6.0f);
  c.width = mathf::clamp(s.width, 1.2f, 2.6f);
  c.deckHeight = mathf::clamp(s.deckHeight, 0.2f, 1.5f);
  c.noseLength = mathf::clamp(s.noseLength, 0.0f, c.length * 0.5f);
  c.tailLength = mathf::clamp(s.tailLength, 0.0f, c.length * 0.5f);
  c.noseDrop = mathf::clamp(s.noseDrop, 0.0f, c.deckHeight * 0.9f);
  c.tailDrop = mathf::clamp(s.tailDrop, 0.0f, c.deckHeight * 0.9f);
  c.cabinLength = mathf::clamp(s.cabinLength, 0.5f, c.length);
  c.cabinHeight = mathf::clamp(s.cabinHeight, 0.1f, 1.5f);
  c.cabinInset = mathf::clamp(s.cabinInset, 0.0f, c.width * 0.25f);
  c.roofInset = mathf::clamp(s.roofInset, 0.0f, c.width * 0.25f);
  c.windscreenRake = mathf::clamp(s.windscreenRake, 0.0f, c.cabinLength * 0.5f);
  c.rearRake = mathf::clamp(s.rearRake, 0.0f, c.cabinLength * 0.5f);
  c.spoilerHeight = mathf::clamp(s.spoilerHeight, 0.0f, 0.6f);
  c.wheelRadius = mathf::clamp(s.wheelRadius, 0.2f, 0.6f);
  c.wheelWidth = mathf::clamp(s.wheelWidth, 0.1f, 0.5f);
  c.rimRatio = mathf::clamp(s.rimRatio, 0.3f, 0.9f);
  return c;
}

}  // namespace

std::unique_ptr<Mesh> CarBodyMesh::body(const CarBodyShape& shape) {
  const CarBodyShape s = clamped(shape);
  FaceBuilder b(4);
  const float halfL = s.length * 0.5f, halfW = s.width * 0.5f;
  const float floor = s.floorHeight, deck = s.floorHeight + s.deckHeight;

  // Shell: the side profile (z, y) extruded across the car, the upper edge pulled in a
  // little so the sides lean inwards.
  const std::vector<Vec2> profile{{-halfL, floor},
                                  {halfL, floor},
                                  {halfL, deck - s.noseDrop},
                                  {halfL - s.noseLength, deck},
                                  {-halfL + s.tailLength, deck},
                                  {-halfL, deck - s.tailDrop}};
  const Vec3 shellCentre{0, (floor + deck) * 0.5f, 0};
  std::vector<Vec3> left, right;
  for (const Vec2& p : profile) {
    const float lean = p.y > floor + 0.01f ? 0.06f : 0.0f;
    left.push_back({-halfW + lean, p.y, p.x});
    right.push_back({halfW - lean, p.y, p.x});
  }
  b.loft(kCarPaint, kCarPaint, left, right, shellCentre);

  // Cabin: a frustum on the deck, glass on the four sloped faces, a painted roof.
  const float c0 = s.cabinOffset - s.cabinLength * 0.5f, c1 = s.cabinOffset + s.cabinLength * 0.5f;
  const float footW = halfW - s.cabinInset, roofW = footW - s.roofInset;
  const float top = deck + s.cabinHeight;
  const float r0 = c0 + s.rearRake, r1 = std::max(r0 + 0.05f, c1 - s.windscreenRake);
  const Vec3 cabinCentre{0, (deck + top) * 0.5f, (c0 + c1) * 0.5f};
  const Vec3 fl{-footW, deck, c1}, fr{footW, deck, c1}, bl{-footW, deck, c0}, br{footW, deck, c0};
  const Vec3 tfl{-roofW, top, r1}, tfr{roofW, top, r1}, tbl{-roofW, top, r0}, tbr{roofW, top, r0};
  auto out = [&](std::initializer_list<Vec3> pts) {
    Vec3 c;
    for (const Vec3& p : pts) c += p;
    return c / float(pts.size()) - cabinCentre;
  };
  b.face(kCarPaint, {tfl, tfr, tbr, tbl}, Vec3::up());
  b.face(kCarGlass, {fl, fr, tfr, tfl}, out({fl, fr, tfr, tfl}));      // windscreen
  b.face(kCarGlass, {bl, br, tbr, tbl}, out({bl, br, tbr, tbl}));      // rear window
  b.face(kCarGlass, {bl, fl, tfl, tbl}, out({bl, fl, tfl, tbl}));      // left windows
  b.face(kCarGlass, {br, fr, tfr, tbr}, out({br, fr, tfr, tbr}));      // right windows

  // Lights: slim boxes standing just proud of the nose and tail faces.
  const float lightY = deck - s.noseDrop - 0.02f;
  const float lightH = std::min(0.12f, s.deckHeight * 0.3f);
  const float lightW = std::min(0.4f, s.width * 0.22f);
  for (float side : {-1.0f, 1.0f}) {
    const float x0 = side * (halfW - 0.12f), x1 = side * (halfW - 0.12f - lightW);
    box(b, kCarHeadlights, {std::min(x0, x1), lightY - lightH, halfL - 0.02f},
        {std::max(x0, x1), lightY, halfL + 0.03f});
    const float tailY = deck - s.tailDrop - 0.02f;
    box(b, kCarTaillights, {std::min(x0, x1), tailY - lightH, -halfL - 0.03f},
        {std::max(x0, x1), tailY, -halfL + 0.02f});
  }

  // Rear wing on two posts.
  if (s.spoilerHeight > 0.01f) {
    const float z = -halfL + std::max(0.15f, s.tailLength * 0.5f);
    const float wingY = deck + s.spoilerHeight;
    for (float side : {-1.0f, 1.0f})
      box(b, kCarPaint, {side * 0.55f - 0.04f, deck - 0.05f, z - 0.05f},
          {side * 0.55f + 0.04f, wingY, z + 0.05f});
    box(b, kCarPaint, {-halfW + 0.05f, wingY, z - 0.18f}, {halfW - 0.05f, wingY + 0.05f, z + 0.18f});
  }
  return b.finish();
}

std::unique_ptr<Mesh> CarBodyMesh::wheel(const CarBodyShape& shape, float outward) {
  const CarBodyShape s = clamped(shape);
  const float side = outward < 0 ? -1.0f : 1.0f;
  FaceBuilder b(2);
  constexpr int kSegments = 14;
  const float halfW = s.wheelWidth * 0.5f;
  const float r = s.wheelRadius, rim = s.wheelRadius * s.rimRatio;
  auto ring = [&](float x, float radius) {
    std::vector<Vec3> pts;
    for (int i = 0; i < kSegments; ++i) {
      const float a = float(i) / float(kSegments) * 2.0f * mathf::kPi;
      pts.push_back({x, std::sin(a) * radius, std::cos(a) * radius});
    }
    return pts;
  };
  // Tyre: a prism round the axle; the outer cap is replaced by the rim below.
  {
    const std::vector<Vec3> inner = ring(-side * halfW, r), outer = ring(side * halfW, r);
    for (int i = 0; i < kSegments; ++i) {
      const int j = (i + 1) % kSegments;
      std::vector<Vec3> quad{inner[size_t(i)], inner[size_t(j)], outer[size_t(j)], outer[size_t(i)]};
      Vec3 mid = (quad[0] + quad[1] + quad[2] + quad[3]) * 0.25f;
      b.face(0, quad, Vec3{0, mid.y, mid.z});
    }
    b.face(0, inner, Vec3{-side, 0, 0});
    // Sidewall: the ring between the tread and the rim on the outer face.
    const std::vector<Vec3> rimEdge = ring(side * halfW, rim);
    for (int i = 0; i < kSegments; ++i) {
      const int j = (i + 1) % kSegments;
      b.face(0, {outer[size_t(i)], outer[size_t(j)], rimEdge[size_t(j)], rimEdge[size_t(i)]},
             Vec3{side, 0, 0});
    }
  }
  // Rim: a lip round the edge and five spokes standing a little out of the sidewall; the
  // calliper shows between the spokes.
  {
    const float face = side * (halfW + 0.01f);
    const std::vector<Vec3> lipOuter = ring(face, rim), lipInner = ring(face, rim * 0.82f);
    for (int i = 0; i < kSegments; ++i) {
      const int j = (i + 1) % kSegments;
      b.face(1, {lipOuter[size_t(i)], lipOuter[size_t(j)], lipInner[size_t(j)], lipInner[size_t(i)]},
             Vec3{side, 0, 0});
    }
    for (int k = 0; k < 5; ++k) {
      const float a = float(k) / 5.0f * 2.0f * mathf::kPi;
      const Vec3 dir{0, std::sin(a), std::cos(a)};
      const Vec3 across{0, std::cos(a), -std::sin(a)};
      const float w = rim * 0.12f;
      const Vec3 hub{face, 0, 0};
      b.face(1, {hub + across * w, hub - across * w, hub + dir * (rim * 0.85f) - across * w,
                 hub + dir * (rim * 0.85f) + across * w},
             Vec3{side, 0, 0});
    }
    // Hub cap.
    b.face(1, ring(face + side * 0.01f, rim * 0.22f), Vec3{side, 0, 0});
  }
  return b.finish();
}

std::unique_ptr<Mesh> CarBodyMesh::calliper(const CarBodyShape& shape, float outward) {
  const CarBodyShape s = clamped(shape);
  const float side = outward < 0 ? -1.0f : 1.0f;
  FaceBuilder b(1);
  const float rim = s.wheelRadius * s.rimRatio;
  const float halfW = s.wheelWidth * 0.5f;
  // A block over the upper rear of the disc, just inside the rim face.
  const float x0 = side * (halfW - 0.1f), x1 = side * (halfW - 0.02f);
  box(b, 0, {std::min(x0, x1), rim * 0.35f, -rim * 0.75f}, {std::max(x0, x1), rim * 0.8f, -rim * 0.1f});
  return b.finish();
}

}  // namespace racer
