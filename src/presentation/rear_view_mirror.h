#pragma once
// RearViewMirror: the race HUD's rear-view mirror. It sits on a camera of the race camera
// rig that draws into a render texture (Camera::targetTexture) and is mirrored by FlipUV;
// the HUD shows that texture in the object named `mirrorName` (a normal HUD element: a frame
// whose child image names the same texture, placed wherever the layout puts it).
//
// Once the player's car is in the race (the active object tagged `carTag` with a rigid
// body) the camera rides on it at `mountPosition`, turned by `mountRotation` (looking back).
// Each frame the mirror shows, and its camera draws, only on quality levels that run texture
// cameras (not Low), in the chase view (not the overhead view, and not the helmet view while
// `hideInHelmetView`); the texture follows the size of the mirror's glass on screen times
// `resolutionScale`.
#include <string>

#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Camera;
class GameObject;
class OverheadView;
class RaceCamera;

class RearViewMirror : public Behaviour {
 public:
  std::string carTag = "Player";           ///< tag of the car the mirror rides on
  std::string mirrorName = "Rear View Mirror";  ///< the HUD element showing the picture
  Vec3 mountPosition{0.0f, 1.3f, -1.0f};   ///< camera place on the car (m, the car's axes)
  Vec3 mountRotation{4.0f, 180.0f, 0.0f};  ///< camera turn on the car (pitch, yaw, roll; degrees)
  float resolutionScale = 0.75f;           ///< texture pixels per screen pixel of the glass (0.1..1)
  bool hideInHelmetView = false;           ///< no mirror while the helmet view shows

  /// True while the mirror shows this frame.
  bool showing() const { return showing_; }

  void onStart() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("carTag", carTag)("mirrorName", mirrorName)("mountPosition", mountPosition)(
        "mountRotation", mountRotation)("resolutionScale", resolutionScale)("hideInHelmetView", hideInHelmetView);
  }
  RACER_REFLECT()

 private:
  bool mount();
  void fitTexture(const GameObject& glass);
  Ref<Camera> camera_;
  Ref<GameObject> mirror_;
  Ref<RaceCamera> rig_;
  Ref<OverheadView> overhead_;
  Ref<GameObject> car_;
  bool showing_ = false;
};

}  // namespace racer
