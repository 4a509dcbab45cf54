#pragma once
// SkidTrail: sits on the skid-mark template beside its TrailRenderer and removes a
// finished mark. From the frame after its start it checks every frame whether the mark
// hangs under a top-level holder (WheelEffects detached it); once it does, the mark is
// removed m_PersistTime seconds later, or sooner if WheelEffects' own 10 s come first.
#include "platform/scene/behaviour.h"

namespace racer {

class SkidTrail : public Behaviour {
 public:
  float m_PersistTime = 10.0f;  ///< how long a finished skid mark stays (s, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_PersistTime", m_PersistTime);
  }
  RACER_REFLECT()

  void onStart() override;

  /// True once the mark has been seen detached and its removal is scheduled.
  bool removalScheduled() const { return scheduled_; }

 private:
  bool scheduled_ = false;
};

}  // namespace racer
