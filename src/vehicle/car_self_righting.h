#pragma once
// CarSelfRighting: on a car's root object. A car that has lain on its side or roof at
// low speed for waitTime seconds is lifted 1 m and turned back onto its wheels, keeping
// its heading. While it stays stuck it is tried again every waitTime seconds.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class RigidBody;

class CarSelfRighting : public Behaviour {
 public:
  float waitTime = 3.0f;           ///< time stuck on its side or roof before righting (s, >= 0)
  float velocityThreshold = 1.0f;  ///< above this speed the car is not stuck (m/s, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_WaitTime", waitTime)("m_VelocityThreshold", velocityThreshold);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Game time of the last frame the car was upright or moving (s).
  float lastOkTime() const { return lastOkTime_; }

 private:
  void rightCar();

  float lastOkTime_ = 0.0f;
  Ref<RigidBody> body_;
};

}  // namespace racer
