#pragma once
// RaceCamera: the player's camera rig in a race. Two views of the player's car:
//   - chase (CarCamera): trails `distance` behind and `height` above the car, follows its
//     yaw with damping at the physics rate, looks at the car, widens the field of view with
//     speed, slides sideways against the steering, and looks forward along the travel when
//     the car reverses at full reverse input;
//   - helmet (HelmetCamera): a camera fixed inside the car (the rig rides as the car's
//     child), with the interior objects that only show in this view.
// The switch key (`cameraSwitchKey`) or the on-screen "Camera Switch Button" (through
// `switchCameraEvent`, whose callback calls cycleCamera) toggles the view; the toggle shows
// from the next frame. The rig sits on its own object, a child of the car at start (or
// `car` is authored); its chase camera is on a child object of the rig.
//
// Scene and template files name this type "Vek_CarCamera" (docs/type-names.md).
#include <vector>

#include "platform/input/key.h"
#include "platform/json/enum_names.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/event_trigger.h"

namespace racer {

class Camera;
class GameObject;
class RigidBody;

class RaceCamera : public Behaviour {
 public:
  enum class CameraType : int32_t { CarCamera = 0, HelmetCamera = 1 };

  Key cameraSwitchKey = Key::C;   ///< toggles the view
  bool mobile = false;            ///< touch play ("Car Input" exists); set before the first frame
  bool findCameraButton = false;  ///< hook switchCameraEvent onto "Camera Switch Button" at start
  EventTrigger::Entry switchCameraEvent;          ///< appended to the switch button's trigger list
  CameraType cameraType = CameraType::CarCamera;  ///< current view
  Ref<Camera> carCamera;     ///< the chase camera (on a child object of the rig)
  Ref<Camera> helmetCamera;  ///< the camera inside the car
  Ref<GameObject> car;       ///< the followed car; the rig's parent at start when unset
  /// Objects shown only in the helmet view: empty or at least three entries; entry 2 is
  /// replaced at start by "Player Arrow", which shows in the chase view only.
  std::vector<Ref<GameObject>> interiorCameraComponents;
  float distance = 6.0f;         ///< horizontal distance behind the car (m, >= 0)
  float height = 2.2f;           ///< height above the car's origin (m)
  float rotationDamping = 3.0f;  ///< yaw follow rate (1/s, >= 0)
  float heightDamping = 2.0f;    ///< height follow rate (1/s, >= 0)
  float zoomRatio =
      1.0f;  ///< field of view added per m/s of speed, times the physics step (deg·s/m)
  float defaultFov = 60.0f;        ///< field of view at standstill (degrees, 1..179)
  float max = 0.6f;                ///< sideways sway amplitude of the chase camera (m, >= 0)
  float value = 0.0f;              ///< current sway target (m: -max, 0 or +max)
  float minPivotMoveSpeed = 1.0f;  ///< sway rate while steering (1/s, >= 0)
  float maxPivotMoveSpeed = 4.0f;  ///< rate the return to centre eases towards (1/s, >= 0)
  float pivotMoveSpeed = 1.0f;     ///< current sway rate (1/s)
  Vec3 targetPivotPosition;        ///< local position of the chase camera's object (only x moves)
  Ref<GameObject> lobbyPlayer;     ///< parent of the rig in the chase view; top-level when unset

  /// Chase view becomes helmet view and back (the on-screen button's operation).
  void cycleCamera();

  void onStart() override;
  void onUpdate() override;
  void onFixedUpdate() override;
  void onLateUpdate() override;

  /// The wanted yaw of the chase rig, from the last physics step (degrees).
  float wantedYaw() const { return rotationVector_.y; }
  RigidBody* body() const;

  template <class V>
  void reflect(V& v) {
    v("cameraSwitchKey", cameraSwitchKey)("mobile", mobile)("findCameraButton", findCameraButton)(
        "switchCameraEvent", switchCameraEvent)("cameraType", cameraType)("carCamera", carCamera)(
        "helmetCamera", helmetCamera)("car", car)("interiorCameraComponents",
                                                  interiorCameraComponents)("distance", distance)(
        "height", height)("rotationDamping", rotationDamping)("heightDamping", heightDamping)(
        "zoomRatio", zoomRatio)("DefaultFOV", defaultFov)("max", max)("value", value)(
        "minPivotMoveSpeed", minPivotMoveSpeed)("maxPivotMoveSpeed", maxPivotMoveSpeed)(
        "pivotMoveSpeed", pivotMoveSpeed)("targetPivotPosition", targetPivotPosition)("lobbyPlayer",
                                                                                      lobbyPlayer);
  }
  RACER_REFLECT()

 private:
  void showChaseView();
  void showHelmetView();
  float verticalInput() const;

  Vec3 rotationVector_;
  Vec3 position_;
  Ref<RigidBody> carBody_;
};

RACER_ENUM_NAMES(RaceCamera::CameraType, "CarCamera", "HelmetCamera")

}  // namespace racer
