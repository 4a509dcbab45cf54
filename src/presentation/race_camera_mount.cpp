#include "presentation/race_camera_mount.h"

#include <cmath>

#include "platform/math/mathf.h"
#include "platform/physics/rigid_body.h"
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
  camera->setEnabled(true);
  return true;
}

void RaceCameraMount::onUpdate() {
  if (mount()) setEnabled(false);
}

}  // namespace racer
