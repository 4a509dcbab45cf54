#include "presentation/race_camera_mount.h"

#include <cmath>

#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "presentation/race_camera.h"

namespace racer {

RACER_REFLECT_IMPL(RaceCameraMount)

bool RaceCameraMount::mount() {
  auto* camera = getComponent<RaceCamera>();
  if (!camera) return false;
  GameObject* found = nullptr;
  for (GameObject* o : scene().findWithTag(carTag))
    if (o->activeInHierarchy() && o->getComponent<RigidBody>()) {
      found = o;
      break;
    }
  if (!found) return false;
  camera->car = Ref<GameObject>(found);
  // Start right behind the car so the first frames do not swoop in from the grid view.
  const Transform& car = found->transform();
  const float yaw = car.rotation().yawDegrees() * mathf::kDeg2Rad;
  transform().setPosition(car.position() -
                          Vec3{std::sin(yaw), 0.0f, std::cos(yaw)} * camera->distance +
                          Vec3{0.0f, camera->height, 0.0f});
  transform().lookAt(car.position());
  fitHelmetView(*found);
  camera->setEnabled(true);
  return true;
}

void RaceCameraMount::fitHelmetView(GameObject& car) {
  auto* camera = getComponent<RaceCamera>();
  // The interior list: empty, or at least three long with entry 2 kept for the player arrow.
  std::vector<GameObject*> inside;
  auto collect = [&](auto& self, GameObject& o) -> void {
    for (size_t i = 0; i < o.transform().childCount(); ++i) {
      GameObject& c = o.transform().child(i)->gameObject();
      if (c.compareTag(interiorTag)) inside.push_back(&c);
      self(self, c);
    }
  };
  if (!interiorTag.empty()) collect(collect, car);
  auto& list = camera->interiorCameraComponents;
  constexpr size_t kArrowSlot = 2;
  for (GameObject* o : inside) {
    if (list.size() < kArrowSlot + 1) list.resize(kArrowSlot + 1);
    size_t slot = 0;
    while (slot < list.size() && (slot == kArrowSlot || list[slot])) ++slot;
    if (slot == list.size()) list.emplace_back();
    list[slot] = Ref<GameObject>(o);
  }
  // The helmet camera at the driver's eyes, in the car's axes (the rig rides the car's origin
  // in the helmet view).
  Camera* helmet = camera->helmetCamera.get();
  GameObject* eyes = helmetAnchor.empty() ? nullptr : car.findDescendant(helmetAnchor);
  if (helmet && eyes) {
    const Transform& c = car.transform();
    const Transform& e = eyes->transform();
    Transform& h = helmet->transform();
    h.setLocalPosition(c.inverseTransformPoint(e.transformPoint(helmetOffset)));
    h.setLocalRotation(Quat::inverse(c.rotation()) * e.rotation() * Quat::euler(helmetPitch, 0, 0));
  }
}

void RaceCameraMount::onUpdate() {
  if (mount()) setEnabled(false);
}

}  // namespace racer
