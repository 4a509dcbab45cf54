#pragma once
// CameraMove: a free-flying camera. The mouse looks about (yaw about the world's up, pitch
// held within ±90 degrees), "Vertical" and "Horizontal" fly along the view and sideways
// (looking down and pressing forward flies down), Q climbs and E sinks along the camera's
// own up. Shift flies faster and Control slower; Shift wins when both are held. End toggles
// the cursor lock. On a touch screen the left half of the screen is the stick and a drag on
// the right half looks (Input::setTouchMoveLook, turned on by whoever switches to it).
//
// Scene file: {"type": "CameraMove", "cameraSensitivity": 90, "normalMoveSpeed": 10, ...}
#include "platform/scene/behaviour.h"

namespace racer {

class CameraMove : public Behaviour {
 public:
  float cameraSensitivity = 90.0f;  ///< look speed (degrees/s per unit of mouse axis)
  float climbSpeed = 4.0f;          ///< up and down speed (m/s)
  float normalMoveSpeed = 10.0f;    ///< movement speed (m/s)
  float slowMoveFactor = 0.25f;     ///< speed factor while Control is held
  float fastMoveFactor = 3.0f;      ///< speed factor while Shift is held
  bool showCursor = true;           ///< the cursor lock at start (true: locked and hidden)

  template <class V>
  void reflect(V& v) {
    v("cameraSensitivity", cameraSensitivity)("climbSpeed", climbSpeed)("normalMoveSpeed", normalMoveSpeed)(
        "slowMoveFactor", slowMoveFactor)("fastMoveFactor", fastMoveFactor)("showCursor", showCursor);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Yaw and pitch (degrees) the view is built from; setView starts from a given view.
  float yaw() const { return rotationX_; }
  float pitch() const { return rotationY_; }
  void setView(float yaw, float pitch);

 private:
  float rotationX_ = 0.0f;  // yaw (degrees)
  float rotationY_ = 0.0f;  // pitch (degrees, -90..90, positive looks up)
};

}  // namespace racer
