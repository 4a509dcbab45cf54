#include "vehicle/car_body.h"

#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/render/mesh_filter.h"
#include "platform/render/mesh_renderer.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(CarBody)

namespace {

struct BodyMeshes {
  std::shared_ptr<Mesh> body;
  std::shared_ptr<Mesh> wheel[2];     // left, right
  std::shared_ptr<Mesh> calliper[2];  // left, right
};

/// Meshes by shape, shared by every copy of a car (and every car of the same shape).
const BodyMeshes& meshesFor(const CarBodyShape& shape) {
  struct Key {
    CarBodyShape shape;
    bool operator<(const Key& o) const {
      return std::memcmp(&shape, &o.shape, sizeof(CarBodyShape)) < 0;
    }
  };
  static std::map<Key, BodyMeshes> cache;
  Key key{shape};
  auto found = cache.find(key);
  if (found != cache.end()) return found->second;
  BodyMeshes m;
  m.body = CarBodyMesh::body(shape);
  for (int side = 0; side < 2; ++side) {
    const float outward = side == 0 ? -1.0f : 1.0f;
    m.wheel[side] = CarBodyMesh::wheel(shape, outward);
    m.calliper[side] = CarBodyMesh::calliper(shape, outward);
  }
  return cache.emplace(key, std::move(m)).first->second;
}

/// How far a loaded wheel sits below its collider's anchor (m).
constexpr float kCalliperDrop = 0.08f;

AssetRef<Material> orNamed(const AssetRef<Material>& given, const char* fallback) {
  if (given.get()) return given;
  return AssetRef<Material>(engine().assets().get<Material>(fallback));
}

}  // namespace

void CarBody::onCreate() {
  const BodyMeshes& m = meshesFor(shape);
  Scene& s = scene();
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
       {paint, glass, orNamed(headlights, "Car Headlight"), orNamed(taillights, "Car Taillight")});
  const AssetRef<Material> tyreMaterial = orNamed(tyre, "Car Tyre");
  for (size_t i = 0; i < 4; ++i) {
    const int side = i % 2;  // FL, FR, RL, RR: even = left
    if (GameObject* wheel = wheelMeshes[i].get()) part("Tyre", *wheel, m.wheel[side], {tyreMaterial, rim});
    if (GameObject* anchor = wheelColliders[i].get()) {
      // The calliper sits where the wheel rests on its suspension.
      part("Calliper", *anchor, m.calliper[side], {brake})
          .transform()
          .setLocalPosition({0, -kCalliperDrop, 0});
    }
  }
}

}  // namespace racer
