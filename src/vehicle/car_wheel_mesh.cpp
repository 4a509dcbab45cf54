// Wheels and brake callipers of the car bodies (CarBodyMesh::wheel, CarBodyMesh::calliper).
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/math/mathf.h"
#include "vehicle/car_body_mesh.h"
#include "vehicle/part_mesh_builder.h"

namespace racer {

namespace {

using mathf::kPi;

/// Where the rim's parts sit across the wheel (right-hand wheel, +X out of the car).
struct RimPlan {
  float halfWidth, radius, rim, lip, hub, dish;
  explicit RimPlan(const CarBodyShape& s) {
    halfWidth = s.wheelWidth * 0.5f;
    radius = s.wheelRadius;
    rim = s.wheelRadius * s.rimRatio;
    dish = std::min(0.06f, halfWidth * 0.55f);
    lip = halfWidth * 0.92f;  // x of the rim's outer lip
    hub = lip - dish;         // x of the hub face, set back into the wheel
  }
};

std::vector<Vec2> mirrored(std::vector<Vec2> profile, float side) {
  for (Vec2& p : profile) p.x *= side;
  return profile;
}

}  // namespace

std::unique_ptr<Mesh> CarBodyMesh::wheel(const CarBodyShape& shape, float outward) {
  const CarBodyShape s = clamped(shape);
  const float side = outward < 0 ? -1.0f : 1.0f;
  const RimPlan r(s);
  PartMeshBuilder b(2);
  constexpr int kSegments = 24;
  const float hw = r.halfWidth, R = r.radius, rim = r.rim;
  const float sh = std::min({0.045f, hw * 0.4f, (R - rim) * 0.4f});
  const float c = 1.0f - 0.7071f;

  // Tyre: beads, bulging sidewalls and a tread with rounded shoulders, turned round the axle.
  const std::vector<Vec2> tyre{{-hw * 0.85f, rim * 0.92f},
                               {-hw, rim + (R - sh - rim) * 0.45f},
                               {-hw, R - sh},
                               {-hw + sh * c, R - sh * c},
                               {-hw + sh, R},
                               {hw - sh, R},
                               {hw - sh * c, R - sh * c},
                               {hw, R - sh},
                               {hw, rim + (R - sh - rim) * 0.45f},
                               {r.lip, rim}};
  b.revolve(0, mirrored(tyre, side), kSegments, side);
  b.disc(0, -side * hw * 0.85f, rim * 0.92f, kSegments, -side);          // the inside, closed
  b.disc(0, side * (r.hub - 0.035f), rim * 0.9f, kSegments, side);        // dark behind the spokes

  // Rim: a rolled lip and the barrel inside it.
  const std::vector<Vec2> lip{{r.lip, rim},
                              {r.lip + 0.012f, rim * 0.975f},
                              {r.lip + 0.01f, rim * 0.9f},
                              {r.lip, rim * 0.86f},
                              {r.hub - 0.03f, rim * 0.84f}};
  b.revolve(1, mirrored(lip, side), kSegments, side, {0, 0, 0, 1, 0});

  // Spokes from the hub out to the lip (or a dished disc on a plain steel wheel).
  const int spokes = s.rimSpokes;
  if (spokes == 0) {
    const std::vector<Vec2> disc{{r.lip - 0.004f, rim * 0.86f}, {r.hub + 0.006f, rim * 0.45f},
                                 {r.hub, rim * 0.25f}};
    b.revolve(1, mirrored(disc, side), kSegments, side);
  } else {
    const float scale = std::min(1.0f, 6.0f / float(spokes));
    const float w0 = rim * 0.16f * scale, w1 = rim * 0.1f * scale, t = 0.022f;
    const float r0 = rim * 0.2f, r1 = rim * 0.87f;
    for (int k = 0; k < spokes; ++k) {
      const float a = float(k) / float(spokes) * 2.0f * kPi;
      const Vec3 dir{0, std::sin(a), std::cos(a)};
      const Vec3 across{0, std::cos(a), -std::sin(a)};
      const Vec3 inner = Vec3{side * r.hub, 0, 0} + dir * r0;
      const Vec3 outer = Vec3{side * (r.lip - 0.004f), 0, 0} + dir * r1;
      const Vec3 axis = (outer - inner).normalized();
      Vec3 normal = Vec3::cross(axis, across).normalized();
      if (normal.x * side < 0) normal = -normal;  // the spoke's face looks out of the wheel
      auto corner = [&](const Vec3& at, float width, float u, float v) {
        return at + across * (width * 0.5f * u) + normal * (t * 0.5f * v);
      };
      const Vec3 q[8] = {corner(inner, w0, -1, 1), corner(inner, w0, 1, 1), corner(outer, w1, 1, 1),
                         corner(outer, w1, -1, 1), corner(inner, w0, -1, -1), corner(inner, w0, 1, -1),
                         corner(outer, w1, 1, -1), corner(outer, w1, -1, -1)};
      b.face(1, {q[0], q[1], q[2], q[3]}, normal);
      b.face(1, {q[4], q[5], q[6], q[7]}, -normal);
      b.face(1, {q[1], q[5], q[6], q[2]}, across);
      b.face(1, {q[0], q[4], q[7], q[3]}, -across);
      b.face(1, {q[0], q[1], q[5], q[4]}, -axis);
    }
  }
  // Hub cap: a low dome.
  const std::vector<Vec2> cap{{r.hub - 0.01f, rim * 0.26f}, {r.hub + 0.012f, rim * 0.22f},
                              {r.hub + 0.022f, rim * 0.12f}, {r.hub + 0.026f, 0.0f}};
  b.revolve(1, mirrored(cap, side), 12, side);
  return b.finish();
}

std::unique_ptr<Mesh> CarBodyMesh::calliper(const CarBodyShape& shape, float outward) {
  const CarBodyShape s = clamped(shape);
  const float side = outward < 0 ? -1.0f : 1.0f;
  const RimPlan r(s);
  PartMeshBuilder b(1);
  // A curved block over the upper rear of the disc, behind the spokes.
  const float r0 = r.rim * 0.5f, r1 = r.rim * 0.8f;
  const float x0 = side * (r.hub - 0.032f), x1 = side * (r.hub - 0.006f);
  constexpr int kSteps = 5;
  auto at = [](float x, float radius, float a) {
    return Vec3{x, std::sin(a) * radius, std::cos(a) * radius};
  };
  const float a0 = 100.0f * mathf::kDeg2Rad, a1 = 160.0f * mathf::kDeg2Rad;
  for (int i = 0; i < kSteps; ++i) {
    const float a = a0 + (a1 - a0) * float(i) / float(kSteps);
    const float c = a0 + (a1 - a0) * float(i + 1) / float(kSteps);
    const float m = (a + c) * 0.5f;
    const Vec3 radial{0, std::sin(m), std::cos(m)};
    b.face(0, {at(x0, r1, a), at(x1, r1, a), at(x1, r1, c), at(x0, r1, c)}, radial);
    b.face(0, {at(x0, r0, a), at(x1, r0, a), at(x1, r0, c), at(x0, r0, c)}, -radial);
    b.face(0, {at(x1, r0, a), at(x1, r1, a), at(x1, r1, c), at(x1, r0, c)}, {side, 0, 0});
    b.face(0, {at(x0, r0, a), at(x0, r1, a), at(x0, r1, c), at(x0, r0, c)}, {-side, 0, 0});
  }
  const Vec3 t0{0, std::cos(a0), -std::sin(a0)}, t1{0, std::cos(a1), -std::sin(a1)};
  b.face(0, {at(x0, r0, a0), at(x1, r0, a0), at(x1, r1, a0), at(x0, r1, a0)}, -t0);
  b.face(0, {at(x0, r0, a1), at(x1, r0, a1), at(x1, r1, a1), at(x0, r1, a1)}, t1);
  return b.finish();
}

}  // namespace racer
