#pragma once
// CharacterControl: walking about in first person. The object carries the engine's
// CharacterController (which adds gravity) and a child named "Camera". The mouse turns the
// body about its up axis and pitches the camera; the camera's pitch shows within ±70
// degrees, but the pitch itself is kept unclamped, so past the limit the mouse has to undo
// the excess before the view turns back. "Horizontal" and "Vertical" walk along the body's
// axes at `speed` (a full diagonal no faster than straight on), 1.6 × with Left Shift held.
// On a touch screen: the left half of the screen walks, a drag on the right half looks.
//
// Scene file: {"type": "CharacterControl", "speed": 10, "sensitivity": 100}
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class CharacterController;
class GameObject;

class CharacterControl : public Behaviour {
 public:
  static constexpr float kRunFactor = 1.6f;   ///< with Left Shift held
  static constexpr float kPitchShown = 70.0f; ///< the camera's pitch limit (degrees)

  float speed = 10.0f;        ///< walking speed (m/s)
  float sensitivity = 100.0f; ///< look speed (degrees/s per unit of mouse axis)

  template <class V>
  void reflect(V& v) {
    v("speed", speed)("sensitivity", sensitivity);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Accumulated pitch (degrees, positive looks down; not clamped).
  float pitch() const { return xRotation_; }
  /// The velocity handed to the character controller last frame (m/s).
  Vec3 lastVelocity() const { return lastVelocity_; }

 private:
  float xRotation_ = 0.0f;
  Ref<GameObject> cam_;
  Ref<CharacterController> charController_;
  Vec3 lastVelocity_;
};

}  // namespace racer
