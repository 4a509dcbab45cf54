/*
 * Drives the camera rig in one of two views, chosen by cameraType. onUpdate() re-applies the
 * current view's parent and active objects, then reads the switch key. In the chase view
 * onFixedUpdate() derives the wanted yaw and the field of view from the car's motion, and
 * onLateUpdate() eases the rig towards that yaw, places it and sways the camera. Both return early
 * in the helmet view, where the rig simply rides as the car's child.
 */
#include "presentation/race_camera.h"

#include "platform/core/errors.h"
#include "platform/input/input.h"
#include "platform/math/mathf.h"
#include "platform/math/quat.h"
#include "platform/physics/rigid_body.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/time/time.h"

#include <cmath>

namespace racer {

RACER_REFLECT_IMPL(RaceCamera)

namespace {
constexpr size_t kPlayerArrowSlot = 2;  // the interior entry reserved for "Player Arrow"
}

void RaceCamera::cycleCamera() {
  cameraType =
      cameraType == CameraType::CarCamera ? CameraType::HelmetCamera : CameraType::CarCamera;
}

RigidBody* RaceCamera::body() const {
  return carBody_.get();
}

void RaceCamera::onStart() {
  Scene& s = scene();
  // Finding "Car Input" turns both flags on; without it their authored values stand.
  if (s.find("Car Input")) {
    mobile = true;
    findCameraButton = true;
  }
  if (!interiorCameraComponents.empty()) {
    // A list of one or two entries grows to three so that the arrow's slot can be written. An
    // empty list stays empty, and then neither view touches the arrow.
    if (interiorCameraComponents.size() <= kPlayerArrowSlot)
      interiorCameraComponents.resize(kPlayerArrowSlot + 1);
    interiorCameraComponents[kPlayerArrowSlot] = Ref<GameObject>(s.find("Player Arrow"));
  }
  if (findCameraButton) {
    if (GameObject* button = s.find("Camera Switch Button"))
      if (auto* trigger = button->getComponent<EventTrigger>()) {
        // Works on a copy, so the authored switchCameraEvent keeps its content when the fallback
        // is added and the entry is moved away.
        EventTrigger::Entry entry = switchCameraEvent;
        // With no authored callback the button still switches the view.
        if (entry.callback.empty())
          entry.nativeCallbacks.push_back([self = Ref<RaceCamera>(this)] {
            if (self) self->cycleCamera();
          });
        trigger->triggers.push_back(std::move(entry));
      }
  }
  // The parent has to be read now: the first showChaseView() moves the rig under lobbyPlayer or to
  // the top level, and the car could no longer be found this way.
  if (!car) car = Ref<GameObject>(transform().parentObject());
  if (car) carBody_ = Ref<RigidBody>(car->getComponent<RigidBody>());
}

void RaceCamera::showChaseView() {
  if (helmetCamera) helmetCamera->gameObject().setActive(false);
  // As the car's child the rig would be swung round with every turn of the car, working against
  // the damping in onLateUpdate().
  transform().setParent(lobbyPlayer ? &lobbyPlayer->transform() : nullptr, true);
  if (carCamera) carCamera->gameObject().setActive(true);
  for (const Ref<GameObject>& o : interiorCameraComponents)
    if (o) o->setActive(false);
  // The loop has just hidden the arrow along with the other entries, so it is switched back on
  // afterwards; the order matters.
  if (interiorCameraComponents.size() > kPlayerArrowSlot &&
      interiorCameraComponents[kPlayerArrowSlot])
    interiorCameraComponents[kPlayerArrowSlot]->setActive(true);
}

void RaceCamera::showHelmetView() {
  if (carCamera) carCamera->gameObject().setActive(false);
  // The rig sits on the car's origin, so a helmet camera placed under the rig (as in the
  // Race Camera template) looks out from the driver's seat, not from the chase position.
  transform().setParent(&car->transform(), true);
  transform().setLocalPosition(Vec3::zero());
  transform().setLocalRotation(Quat::identity());
  if (helmetCamera) helmetCamera->gameObject().setActive(true);
  for (const Ref<GameObject>& o : interiorCameraComponents)
    if (o) o->setActive(true);
  // The reverse exception: the loop has shown the arrow too, and it has to go again in this view.
  if (interiorCameraComponents.size() > kPlayerArrowSlot &&
      interiorCameraComponents[kPlayerArrowSlot])
    interiorCameraComponents[kPlayerArrowSlot]->setActive(false);
}

void RaceCamera::onUpdate() {
  if (!car) return;
  if (cameraType == CameraType::CarCamera)
    showChaseView();
  else
    showHelmetView();
  if (Input* input = context().findModule<Input>(); input && input->getKeyDown(cameraSwitchKey))
    cycleCamera();
}

float RaceCamera::verticalInput() const {
  const Input& input = require(context().findModule<Input>(), "the input module");
  // Touch play reads the virtual layer (on-screen pedals); otherwise the hardware axis.
  return mobile ? input.getAxis("Vertical") : input.getDeviceAxis("Vertical");
}

void RaceCamera::onFixedUpdate() {
  if (!car || cameraType != CameraType::CarCamera) return;
  const Transform& carT = car->transform();
  const Vec3 velocity = carBody_->velocity();
  const float vz = carT.inverseTransformDirection(velocity).z;
  // Both conditions are needed, so that rolling back slowly or braking while still moving forward
  // does not swing the view round. The input must be exactly -1; a half-pressed pedal does not
  // count.
  const bool reversing = vz < -0.5f && verticalInput() == -1.0f;
  // A car heading 30 degrees while reversing gives 210, which makes onLateUpdate() place the rig
  // in front of the car, facing the way it travels.
  rotationVector_.y = carT.rotation().yawDegrees() + (reversing ? 180.0f : 0.0f);
  // With the defaults, 50 m/s and a 0.02 s step give 60 + 50 * 1 * 0.02 = 61 degrees.
  if (carCamera)
    carCamera->fieldOfView = defaultFov + velocity.length() * zoomRatio * Time::deltaTime();
}

void RaceCamera::onLateUpdate() {
  if (!car || cameraType != CameraType::CarCamera) return;
  const float dt = Time::deltaTime();
  const Transform& carT = car->transform();
  Transform& rig = transform();
  const float wantedYaw = rotationVector_.y;
  const float wantedHeight = carT.position().y + height;
  // The eased yaw and height are read back from the rig itself, so its transform carries the
  // smoothing from frame to frame.
  float yaw = rig.rotation().yawDegrees();
  float h = rig.position().y;
  // A rotationDamping of 3 and a 0.02 s frame close 6% of the gap: 50 degrees shrink by 3 in that
  // frame.
  yaw = mathf::lerpAngle(yaw, wantedYaw, rotationDamping * dt);
  h = mathf::lerp(h, wantedHeight, heightDamping * dt);
  const float rad = yaw * mathf::kDeg2Rad;
  // The distance is held rigidly while yaw and height lag. At yaw 0 the rig stands behind along
  // -z, at 90 along -x; the eased height then replaces y.
  position_ = carT.position() - Vec3{std::sin(rad), 0.0f, std::cos(rad)} * distance;
  position_.y = h;
  rig.setPosition(position_);
  rig.lookAt(carT.position(), Vec3::up());

  // Sway: the chase camera slides away from the steering and drifts back when straight.
  const Input* input = context().findModule<Input>();
  const float steer = input ? input->getDeviceAxis("Horizontal") : 0.0f;
  if (steer > 0.0f) {
    value = -max;
    pivotMoveSpeed = minPivotMoveSpeed;
  } else if (steer < 0.0f) {
    value = max;
    pivotMoveSpeed = minPivotMoveSpeed;
  } else {
    value = 0.0f;
    // The rate itself climbs from the minimum towards the maximum, so the drift back starts gently
    // and gathers pace; any steering resets it.
    pivotMoveSpeed = mathf::lerp(pivotMoveSpeed, maxPivotMoveSpeed, dt);
  }
  targetPivotPosition.x = mathf::lerp(targetPivotPosition.x, value, pivotMoveSpeed * dt);
  // Only the child camera is shifted. Moving the rig instead would feed the sway into the yaw read
  // back on the next frame.
  if (carCamera) carCamera->transform().setLocalPosition(targetPivotPosition);
}

}  // namespace racer
