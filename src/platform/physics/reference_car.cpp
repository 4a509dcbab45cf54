/*
 * Builds a car and two kinds of ground as scene objects, so physics can be exercised without asset
 * files. The car builder puts the rigid body on the root and the colliders on child objects, and
 * the wheel lookup later finds those children by the same name table. The mesh builder takes its
 * vertex heights from the height function, which callers can also query directly. The builders
 * return a reference to the object they made.
 */
#include "platform/physics/reference_car.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/log.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/mesh_collider.h"
#include "platform/physics/rigid_body.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {

constexpr float kCellSize = 2.0f;  // m, track mesh grid

// Wheels hang 0.35 m below the root at full extension; with the 0.2 m travel resting
// mid-way the wheel bottoms are 0.35 - 0.1 + 0.35 = 0.6 m below the root.
constexpr float kWheelDrop = 0.35f;

}  // namespace

// Searches by name under the car's transform. A slot stays null if no child has that name, so
// check each entry before use.
std::array<WheelCollider*, 4> ReferenceCar::wheels(const GameObject& car) {
  std::array<WheelCollider*, 4> out{};
  for (int i = 0; i < 4; ++i)
    if (Transform* t = car.transform().find(kWheelNames[i]))
      out[i] = t->gameObject().getComponent<WheelCollider>();
  return out;
}

GameObject& buildReferenceCar(Scene& scene, const Vec3& position, const Quat& rotation) {
  GameObject& root = scene.createObject("Reference Car");
  root.transform().setPositionAndRotation(position, rotation);
  auto& body = root.addComponent<RigidBody>();
  body.mass = ReferenceCar::kMass;
  body.centerOfMass = Vec3{0.0f, -0.3f, 0.0f};
  body.canSleep = false;  // its wheels push on it every step

  GameObject& shell = scene.createObject("Body", &root);
  shell.addComponent<BoxCollider>().size = Vec3{1.8f, 0.6f, 4.2f};

  // The order must match kWheelNames, because the loop below uses one index for both the name and
  // the offset.
  const Vec3 offsets[4] = {
      {-ReferenceCar::kTrackHalf, -kWheelDrop, ReferenceCar::kAxleOffset},
      {ReferenceCar::kTrackHalf, -kWheelDrop, ReferenceCar::kAxleOffset},
      {-ReferenceCar::kTrackHalf, -kWheelDrop, -ReferenceCar::kAxleOffset},
      {ReferenceCar::kTrackHalf, -kWheelDrop, -ReferenceCar::kAxleOffset},
  };
  for (int i = 0; i < 4; ++i) {
    GameObject& w = scene.createObject(ReferenceCar::kWheelNames[i], &root);
    w.transform().setLocalPosition(offsets[i]);
    auto& wheel = w.addComponent<WheelCollider>();
    wheel.radius = ReferenceCar::kWheelRadius;
    wheel.mass = 20.0f;
    wheel.suspensionDistance = 0.2f;
    wheel.suspensionSpring = SuspensionSpring{35000.0f, 4500.0f, 0.5f};
    wheel.forwardFriction = WheelFrictionCurve{0.4f, 1.0f, 0.8f, 0.5f, 1.0f};
    wheel.sidewaysFriction = WheelFrictionCurve{0.2f, 1.0f, 0.5f, 0.75f, 1.0f};
  }
  return root;
}

GameObject& buildFlatFloor(Scene& scene, float size) {
  GameObject& floor = scene.createObject("Floor");
  // Half the 1 m thickness below zero, which brings the top face to y = 0.
  floor.transform().setPosition(Vec3{0.0f, -0.5f, 0.0f});
  floor.addComponent<BoxCollider>().size = Vec3{size, 1.0f, size};
  return floor;
}

float trackMeshHeight(float x, float z) {
  // Long, low swells: under 0.15 m of height over 30-60 m wavelengths.
  const auto surface = [](float gx, float gz) {
    // The two amplitudes bound the height to 0.13 m either side of zero.
    return 0.08f * std::sin(gx * 0.11f) * std::cos(gz * 0.13f) + 0.05f * std::sin((gx + gz) * 0.21f);
  };
  // The mesh is flat between its vertices: interpolate the two triangles of the cell.
  const float fx = x / kCellSize, fz = z / kCellSize;
  // Floor, not truncation, keeps u and v within 0 to 1 for negative coordinates: x = -1 gives fx =
  // -0.5, cx = -1 and u = 0.5.
  const float cx = std::floor(fx), cz = std::floor(fz);
  const float u = fx - cx, v = fz - cz;
  const float x0 = cx * kCellSize, z0 = cz * kCellSize;
  const float h00 = surface(x0, z0), h10 = surface(x0 + kCellSize, z0);
  const float h01 = surface(x0, z0 + kCellSize), h11 = surface(x0 + kCellSize, z0 + kCellSize);
  // Cells are split along the (0,0)-(1,1) diagonal.
  if (u >= v) return h00 + (h10 - h00) * u + (h11 - h10) * v;
  // On the diagonal, where u equals v, both formulas reduce to h00 + (h11 - h00) * u, so the
  // surface has no step there.
  return h00 + (h11 - h01) * u + (h01 - h00) * v;
}

GameObject& buildTrackMesh(Scene& scene, int triangles) {
  // Two triangles per cell, rounded down: 100000 gives sqrt(50000) = 223.6, so 223 cells a side
  // and 99458 triangles. The inner max keeps the root's argument positive.
  const int cells = std::max(1, int(std::sqrt(float(std::max(triangles, 2)) / 2.0f)));
  const float half = float(cells) * kCellSize * 0.5f;
  std::vector<Vec3> vertices;
  vertices.reserve(size_t(cells + 1) * size_t(cells + 1));
  for (int j = 0; j <= cells; ++j)
    for (int i = 0; i <= cells; ++i) {
      const float x = -half + float(i) * kCellSize, z = -half + float(j) * kCellSize;
      vertices.push_back(Vec3{x, trackMeshHeight(x, z), z});
    }
  std::vector<uint32_t> indices;
  indices.reserve(size_t(cells) * size_t(cells) * 6);
  // Must follow the order the vertices were pushed in, x fastest: with 2 cells a side, at(1, 2) is
  // 2 * 3 + 1 = 7.
  const auto at = [cells](int i, int j) { return uint32_t(j * (cells + 1) + i); };
  for (int j = 0; j < cells; ++j)
    for (int i = 0; i < cells; ++i) {
      // Clockwise seen from above (+Y), the front face in our left-handed axes.
      const uint32_t a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      indices.insert(indices.end(), {a, d, c, a, c, b});
    }
  GameObject& track = scene.createObject("Track");
  // A rejected mesh is only logged, and the caller still gets the track object.
  Status s = track.addComponent<MeshCollider>().setMesh(std::move(vertices), std::move(indices));
  if (!s) Log::error("physics", "track mesh rejected: " + s.message());
  return track;
}

}  // namespace racer
