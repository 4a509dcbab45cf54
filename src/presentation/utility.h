#pragma once
// Utility ("Vek_Utility" in scene files): carries a list of objects for the scene (a
// group an author wants to keep together); it does nothing with them.
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

class Utility : public Behaviour {
 public:
  std::vector<Ref<GameObject>> objects;  ///< carried, not acted on

  template <class V>
  void reflect(V& v) {
    v("objects", objects);
  }
  RACER_REFLECT()
};

}  // namespace racer
