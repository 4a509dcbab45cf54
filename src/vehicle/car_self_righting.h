#pragma once
// CarSelfRighting: on a car's root object. A car that has lain on its side or roof at
// low speed for m_WaitTime seconds is lifted 1 m and turned back onto its wheels, keeping
// its heading. While it stays stuck it is tried again every m_WaitTime seconds.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class RigidBody;

class CarSelfRighting : public Behaviour {
 public:
  float m_WaitTime = 3.0f;           ///< time stuck on its side or roof before righting (s, >= 0)
  float m_VelocityThreshold = 1.0f;  ///< above this speed the car is not stuck (m/s, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_WaitTime", m_WaitTime)("m_VelocityThreshold", m_VelocityThreshold);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Game time of the last frame the car was upright or moving (s).
  float lastOkTime() const { return m_LastOkTime; }

 private:
  void rightCar();

  float m_LastOkTime = 0.0f;
  Ref<RigidBody> m_Rigidbody;
};

}  // namespace racer
