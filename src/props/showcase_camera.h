#pragma once
// ShowcaseCamera ("CameraController" in scene files): the showcase's camera, with a selector
// of six positions drawn at the top of the screen in the GUI pass (a click or a tap picks):
//
//   0 "Free cam"         orbits the target: drag with the right mouse button (per frame, not
//                        scaled by time), the wheel zooms within MinDistance..MaxDistance; the
//                        distance eases in (from 0 at start, so the view backs out from the car)
//                        and the rotation eases towards pitch rotY (0..70) and yaw rotX
//   1 "Front fixed cam"  2 "Rear fixed cam"  3 "Front wheel cam"  4 "Rear wheel cam"
//                        take the pose of their fixed point
//   5 "Fixed cam"        stays where it is and turns to look at the target
// A fixed position whose point is unset, and the orbit or look without a target, leave the
// camera as it is.
//
// Scene file: {"type": "CameraController", "target": {"ref": 1}, "FixCamPointFront": {"ref": 2}, ...,
//              "MouseSpeed": 4, "MouseScrollSpeed": 2, "MinDistance": 3, "MaxDistance": 4}
#include <array>
#include <string>
#include <vector>

#include "platform/math/rect.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class ShowcaseCamera : public Behaviour {
 public:
  static constexpr int kPerRow = 3;
  static const std::vector<std::string>& cameraTypes();

  Ref<GameObject> fixCamPointFront;       ///< pose of "Front fixed cam"
  Ref<GameObject> fixCamPointRear;        ///< pose of "Rear fixed cam"
  Ref<GameObject> fixCamPointWheelFront;  ///< pose of "Front wheel cam"
  Ref<GameObject> fixCamPointWheelRear;   ///< pose of "Rear wheel cam"
  float mouseSpeed = 4.0f;        ///< orbit speed (degrees per unit of mouse axis)
  float mouseScrollSpeed = 2.0f;  ///< zoom speed (m per unit of scroll axis)
  float minDistance = 3.0f;       ///< nearest orbit distance (m)
  float maxDistance = 4.0f;       ///< farthest orbit distance (m)
  Ref<GameObject> target;         ///< the car

  template <class V>
  void reflect(V& v) {
    v("FixCamPointFront", fixCamPointFront)("FixCamPointRear", fixCamPointRear)(
        "FixCamPointWheelFront", fixCamPointWheelFront)("FixCamPointWheelRear", fixCamPointWheelRear)(
        "MouseSpeed", mouseSpeed)("MouseScrollSpeed", mouseScrollSpeed)("MinDistance", minDistance)(
        "MaxDistance", maxDistance)("target", target);
  }
  RACER_REFLECT()

  void onUpdate() override;
  void onLateUpdate() override;
  void onGui(GuiEvent& event) override;

  int camType() const { return camType_; }
  void setCamType(int index);
  float distance() const { return distanceCam_; }
  float smoothedDistance() const { return distanceCam1_; }
  float yaw() const { return rotX_; }
  float pitch() const { return rotY_; }

  /// Where the selector sits for a screen `width` pixels wide (GUI space).
  static Rect selectorRect(int width);

 private:
  void orbit(float dt);

  float distanceCam1_ = 0.0f;
  float distanceCam_ = 4.0f;
  float rotX_ = 45.0f;
  float rotY_ = 30.0f;
  int camType_ = 0;
};

}  // namespace racer
