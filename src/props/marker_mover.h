#pragma once
// MarkerMover: lets the player move a marker object (the showcase's centre-of-mass marker)
// about its starting place: I and K forward and back, J and L left and right, U and O up and
// down along its parent's axes at `speed`, or a step of `step` per button press ("Forward",
// "Back", "Left", "Right", "Up", "Down"); never further than `range` from where it started.
//
// Scene file: {"type": "MarkerMover", "speed": 0.4, "step": 0.05, "range": [0.8, 0.4, 1.5]}
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

class MarkerMover : public Behaviour {
 public:
  float speed = 0.4f;            ///< key movement (m/s, >= 0)
  float step = 0.05f;            ///< one button press (m, >= 0)
  Vec3 range{0.8f, 0.4f, 1.5f};  ///< farthest from the start along each local axis (m, >= 0)

  template <class V>
  void reflect(V& v) {
    v("speed", speed)("step", step)("range", range);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  void nudge(const Vec3& delta);
  void forward() { nudge({0, 0, step}); }
  void back() { nudge({0, 0, -step}); }
  void left() { nudge({-step, 0, 0}); }
  void right() { nudge({step, 0, 0}); }
  void up() { nudge({0, step, 0}); }
  void down() { nudge({0, -step, 0}); }

 private:
  Vec3 start_;
};

}  // namespace racer
