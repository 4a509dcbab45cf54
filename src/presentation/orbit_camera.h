#pragma once
// OrbitCamera: the showroom camera. It orbits `target` at `distance`,
// always looking at it. Dragging with the mouse (or one finger on phones and
// tablets) turns the view about the car and tilts it between yMinLimit and
// yMaxLimit; dragging upwards lowers the camera. Nobody dragging, it circles
// the car slowly on its own (rotationSpeed, 0 = still). A second finger ends a
// drag at once.
//
// A release less than 5 px from the press point on either axis ends the drag
// at once; a longer one coasts on until coastTick, repeated every 0.02 s,
// has counted past 0.01 s.
//
// Scene and template files name this type "Vek_RotateAround" (docs/type-names.md).
#include "platform/math/quat.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class OrbitCamera : public Behaviour {
 public:
  /// Below this travel between press and release (px, on either axis) a drag ends at once.
  static constexpr float kShortRelease = 5.0f;
  /// Time a released drag coasts before it ends (s).
  static constexpr float kCoastTime = 0.01f;
  /// First delay and period of the coasting counter (s).
  static constexpr float kCountPeriod = 0.02f;
  /// Angle per pixel of finger movement per unit of speed (deg).
  static constexpr float kTouchScale = 0.008f;
  /// Angle per unit of mouse axis per unit of speed (deg).
  static constexpr float kMouseScale = 0.02f;

  Ref<GameObject> target;      ///< the object orbited (the car on show)
  float distance = 10.0f;      ///< orbit radius (m, > 0)
  float xSpeed = 250.0f;       ///< yaw sensitivity; also scales the automatic orbit (>= 0)
  float ySpeed = 120.0f;       ///< pitch sensitivity (>= 0)
  float yMinLimit = -20.0f;    ///< lowest pitch (deg, -360..360)
  float yMaxLimit = 80.0f;     ///< highest pitch (deg, >= yMinLimit)
  float rotationSpeed = 0.0f;  ///< automatic orbit rate factor (0 = none)

  /// A drag is in progress or still coasting (one flag for every camera of the class).
  static inline bool isDrag = false;

  template <class V>
  void reflect(V& v) {
    v("target", target)("distance", distance)("xSpeed", xSpeed)("ySpeed", ySpeed)(
        "yMinLimit", yMinLimit)("yMaxLimit", yMaxLimit)("rotationSpeed", rotationSpeed);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;
  void onLateUpdate() override;
  void onGui(GuiEvent& event) override;

  /// Wraps once into -360..360, then clamps to [min, max].
  static float clampAngle(float angle, float min, float max);
  /// The coasting counter, repeated after a long release.
  void coastTick();

  float yaw() const { return x_; }
  float pitch() const { return y_; }

 private:
  void place();

  float x_ = 0.0f;            ///< yaw (deg)
  float y_ = 0.0f;            ///< pitch (deg)
  Vec3 position_;             ///< camera position this frame
  Quat rotation_;             ///< camera rotation this frame
  float counter_ = 0.0f;      ///< time counted since a drag ended (s)
  Vec3 mouseDownPosition_;    ///< pointer at press (px, z = 0)
  Vec3 mouseUpPosition_;      ///< pointer at release (px, z = 0)
  float xMouseMoved_ = 0.0f;  ///< horizontal travel between press and release (px)
  float yMouseMoved_ = 0.0f;  ///< vertical travel between press and release (px)
};

}  // namespace racer
