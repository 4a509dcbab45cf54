#pragma once
// ViewerSwitch: in free roam the player gets out of the car and walks (CharacterControl),
// switches to a free camera (CameraMove) and gets back in, each by a key or a button.
//
//   getOutKey (F) / "GetOut" and "GetIn", or "ToggleGetOut" for one button: out of the car,
//   the walker stands beside its driver's door looking the car's way; back in, the walker
//   is put away and the car's own camera and controls come back.
//   freeCameraKey (G) / "ToggleFreeCamera": the free camera starts where the view is and
//   flies from there; again, back to walking or driving, whichever it came from.
//
// While out of the car its controls are off (its handbrake holds it), the car's
// on-screen controls are hidden and a touch screen walks or flies with its halves (left a
// stick, right a look); the cursor is locked while walking or flying.
//
// Scene file: {"type": "ViewerSwitch", "car": {"ref": 1}, "carCamera": {"ref": 2},
//              "walker": {"ref": 3}, "freeCamera": {"ref": 4}, "carControls": [{"ref": 5}],
//              "getOutLabel": {"ref": 6}, "freeCameraLabel": {"ref": 7}}
#include <string>
#include <vector>

#include "platform/input/key.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Text;

class ViewerSwitch : public Behaviour {
 public:
  enum class Mode { Driving, Walking, Flying };

  Ref<GameObject> car;                     ///< the player's car; unset: the scene's player car at start
  Ref<GameObject> carCamera;               ///< the camera that follows the car
  Ref<GameObject> walker;                  ///< the walking figure (CharacterControl), inactive at start
  Ref<GameObject> freeCamera;              ///< the free camera (CameraMove), inactive at start
  std::vector<Ref<GameObject>> carControls;  ///< shown only while driving (pedals, dashboard)
  Ref<Text> getOutLabel;                   ///< "Get Out" / "Get In"
  Ref<Text> freeCameraLabel;               ///< "Free Cam" / "Back"
  Key getOutKey = Key::F;                  ///< gets out of the car and back in
  Key freeCameraKey = Key::G;              ///< the free camera on and off
  float doorOffset = 2.2f;                 ///< how far left of the car's middle the walker stands (m)

  template <class V>
  void reflect(V& v) {
    v("car", car)("carCamera", carCamera)("walker", walker)("freeCamera", freeCamera)("carControls", carControls)(
        "getOutLabel", getOutLabel)("freeCameraLabel", freeCameraLabel)("getOutKey", getOutKey)(
        "freeCameraKey", freeCameraKey)("doorOffset", doorOffset);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  void getOut();
  void getIn();
  void toggleGetOut();
  void toggleFreeCamera();

  Mode mode() const { return mode_; }

 private:
  void setCarDriven(bool driven);
  void apply();

  Mode mode_ = Mode::Driving;
  Mode beforeFlying_ = Mode::Driving;
};

}  // namespace racer
