#include "vehicle/car_body.h"

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <memory>
#include <vector>

#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "vehicle/suspension.h"

namespace racer {

RACER_REFLECT_IMPL(CarBody)

namespace {

struct BodyMeshes {
  std::shared_ptr<Mesh> body;
  std::shared_ptr<Mesh> wheel[2];     // left, right
  std::shared_ptr<Mesh> calliper[2];  // left, right
};

/// Meshes by shape and wheel layout, shared by every copy of a car (and every car of the same
/// shape on the same wheels).
const BodyMeshes& meshesFor(const CarBodyShape& shape, const CarWheelLayout& wheels) {
  struct Key {
    CarBodyShape shape;
    CarWheelLayout wheels;
    bool operator<(const Key& o) const {
      if (int c = std::memcmp(&shape, &o.shape, sizeof(CarBodyShape)); c != 0) return c < 0;
      return std::memcmp(&wheels, &o.wheels, sizeof(CarWheelLayout)) < 0;
    }
  };
  // Every field is four bytes wide, so the bytes compared hold no padding.
  static_assert(sizeof(CarBodyShape) == 31 * 4 && sizeof(CarWheelLayout) == 4 * 4);
  static std::map<Key, BodyMeshes> cache;
  const Key key{shape, wheels};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  BodyMeshes m;
  m.body = CarBodyMesh::body(shape, wheels);
  for (int side = 0; side < 2; ++side) {
    const float outward = side == 0 ? -1.0f : 1.0f;
    m.wheel[side] = CarBodyMesh::wheel(shape, outward);
    m.calliper[side] = CarBodyMesh::calliper(shape, outward);
  }
  return cache.emplace(key, std::move(m)).first->second;
}

/// How far a loaded wheel sits below its collider's anchor (m).
constexpr float kCalliperDrop = 0.08f;

AssetRef<Material> orNamed(AssetDatabase& assets, const AssetRef<Material>& given,
                           const char* fallback) {
  if (given.get()) return given;
  return AssetRef<Material>(assets.get<Material>(fallback));
}

/// The wheel layout of the car's wheel mesh objects as authored (the shape's default when a
/// wheel is missing).
CarWheelLayout layoutOf(const CarBodyShape& shape, const std::array<Ref<GameObject>, 4>& wheels) {
  CarWheelLayout layout = CarBodyMesh::defaultWheels(shape);
  Vec3 p[4];
  for (size_t i = 0; i < 4; ++i) {
    const GameObject* w = wheels[i].get();
    if (!w) return layout;
    p[i] = w->transform().localPosition();
  }
  layout.halfTrack = (std::fabs(p[0].x) + std::fabs(p[1].x) + std::fabs(p[2].x) + std::fabs(p[3].x)) * 0.25f;
  layout.frontAxle = (p[0].z + p[1].z) * 0.5f;
  layout.rearAxle = (p[2].z + p[3].z) * 0.5f;
  layout.axleHeight = (p[0].y + p[1].y + p[2].y + p[3].y) * 0.25f;
  return layout;
}

}  // namespace

void CarBody::onCreate() {
  layout_ = layoutOf(shape, wheelMeshes);
  anchors_ = CarBodyMesh::anchors(shape, layout_);
  const BodyMeshes& m = meshesFor(shape, layout_);
  Scene& s = scene();
  RACER_ASSERT(s.assets() != nullptr);
  AssetDatabase& assets = *s.assets();
  built_ = 0;
  auto part = [&](const char* name, GameObject& parent, const std::shared_ptr<Mesh>& mesh,
                  std::vector<AssetRef<Material>> materials) -> GameObject& {
    GameObject& o = s.createObject(name, &parent);
    o.addComponent<MeshFilter>().setMesh(mesh);
    o.addComponent<MeshRenderer>().materials = std::move(materials);
    ++built_;
    return o;
  };
  part("Body Shell", gameObject(), m.body,
       {paint, glass, orNamed(assets, headlights, "Car Headlight"),
        orNamed(assets, taillights, "Car Taillight"), orNamed(assets, trim, "Car Trim"),
        orNamed(assets, decal, "Car Decal")});
  const AssetRef<Material> tyreMaterial = orNamed(assets, tyre, "Car Tyre");
  for (size_t i = 0; i < 4; ++i) {
    const int side = i % 2;  // FL, FR, RL, RR: even = left
    if (GameObject* wheel = wheelMeshes[i].get()) part("Tyre", *wheel, m.wheel[side], {tyreMaterial, rim});
    if (GameObject* anchor = wheelColliders[i].get()) {
      GameObject& calliper = part("Calliper", *anchor, m.calliper[side], {brake});
      if (GameObject* wheel = wheelMeshes[i].get()) {
        // It rides with the wheel's travel, from the anchor where the wheel is authored.
        calliper.transform().setLocalPosition(wheel->transform().localPosition() -
                                              anchor->transform().localPosition());
        calliper.addComponent<Suspension>().wheel = wheel;
      } else {
        // The calliper sits where the wheel rests on its suspension.
        calliper.transform().setLocalPosition({0, -kCalliperDrop, 0});
      }
    }
  }

  // Empty fitting places for the parts other behaviours add (driver, cockpit, effects).
  auto anchor = [&](const std::string& name, const Vec3& at, const Quat& rotation) {
    GameObject& o = s.createObject(name, &gameObject());
    o.transform().setLocalPosition(at);
    o.transform().setLocalRotation(rotation);
  };
  const CarBodyAnchors& a = anchors_;
  anchor("Seat Anchor", a.seat, Quat::identity());
  anchor("Head Anchor", a.head, Quat::identity());
  anchor("Steering Wheel Anchor", a.steeringWheel, Quat::euler(a.steeringTilt, 0, 0));
  anchor("Dashboard Anchor", a.dashboard, Quat::identity());
  for (int i = 0; i < a.exhaustCount; ++i)
    anchor("Exhaust Anchor " + std::to_string(i + 1), a.exhaust[i], Quat::euler(0, 180, 0));
  static const char* kArches[4] = {"Wheel Arch FL", "Wheel Arch FR", "Wheel Arch RL", "Wheel Arch RR"};
  for (int i = 0; i < 4; ++i) anchor(kArches[i], a.archTop[i], Quat::identity());
}

}  // namespace racer
