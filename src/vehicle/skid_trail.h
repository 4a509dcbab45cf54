#pragma once
// SkidTrail: sits on the skid-mark template beside its TrailRenderer and ends a finished
// mark. From the frame after its start it checks every frame whether the mark hangs under
// a top-level holder (WheelEffects detached it); once it does, the mark ends persistTime
// seconds later, or sooner if the deadline WheelEffects gave it (finishWithin) comes first.
//
// A mark WheelEffects made from a template (setSource) is not destroyed when it ends: its
// trails are cleared, it is deactivated and kept under the holder as a spare, and the next
// skid of a wheel with the same template takes it (takeSpare) instead of making a new copy.
// Other marks are destroyed when they end, as before. The mark goes at the end of the frame
// its deadline passes: it is still drawn in that frame, and gone in the next.
#include <limits>
#include <vector>

#include "platform/core/handle.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;
class Scene;

class SkidTrail : public Behaviour {
 public:
  float persistTime = 10.0f;  ///< how long a finished skid mark stays (s, >= 0)

  template <class V>
  void reflect(V& v) {
    v("m_PersistTime", persistTime);
  }
  RACER_REFLECT()

  void onStart() override;

  /// The mark ends `seconds` of game time from now at the latest (WheelEffects' own limit).
  void finishWithin(float seconds);
  /// True once the mark has been seen detached and its end is scheduled.
  bool removalScheduled() const { return scheduled_; }
  /// True while the mark lies unused under the holder, waiting for the next skid.
  bool spare() const { return spare_; }

  /// Marks the mark as a copy of the template whose root object is `templateRoot`: it is kept
  /// as a spare when it ends.
  void setSource(Handle templateRoot) { source_ = templateRoot; }
  /// A spare mark of `scene` copied from the template whose root object is `templateRoot`, or
  /// null. The mark is taken off the spares list and made active again by the caller.
  static GameObject* takeSpare(const Scene& scene, Handle templateRoot);
  /// Spare marks waiting, over all scenes (diagnostics, tests).
  static size_t spareCount() { return spares_.size(); }

 private:
  struct Spare {
    Handle source;
    Ref<SkidTrail> trail;
  };

  void end();

  static std::vector<Spare> spares_;

  Handle source_;  // root object of the template this mark was copied from; empty: none
  double deadline_ = std::numeric_limits<double>::infinity();  // game time the mark ends (s)
  bool scheduled_ = false;
  bool due_ = false;  // the deadline passed in an earlier frame: end now
  bool spare_ = false;
};

}  // namespace racer
