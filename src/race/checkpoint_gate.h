#pragma once
// CheckpointGate: one checkpoint of the race course, a trigger volume across the
// track that is a direct child of the race manager's object. When a car drives
// into it, the checkpoint recognises the racer by the name of the car's root
// object and reports the passage to the race manager's checkpointEntered.
//
// Scene and template files name this type "Vek_Waypoint" (docs/type-names.md).
#include <cstdint>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class RaceManager;

class CheckpointGate : public Behaviour {
 public:
  Ref<RaceManager> sceneManager;  ///< the race manager on the parent object
  int32_t waypointNumber = 0;     ///< 1-based number in course order

  template <class V>
  void reflect(V& v) {
    v("sceneManager", sceneManager)("waypointNumber", waypointNumber);
  }
  RACER_REFLECT()

  void onStart() override;
  /// A collider entered: every racer whose name equals the name of the collider's parent
  /// object is reported (a collider without a parent is ignored).
  void onTriggerEnter(Collider& other) override;
};

}  // namespace racer
