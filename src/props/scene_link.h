#pragma once
// SceneLink: loads another scene when its "Load" operation is called (bound to a
// button) or when its key goes down. The free-roam scene uses it to go back to
// the garage.
#include <string>

#include "platform/input/key.h"
#include "platform/scene/behaviour.h"

namespace racer {

class SceneLink : public Behaviour {
 public:
  std::string sceneName = "Garage";  ///< scene to load
  Key key = Key::Escape;             ///< loads the scene when it goes down (Key::None: no key)

  void onUpdate() override;
  void load();

  template <class V>
  void reflect(V& v) {
    v("sceneName", sceneName)("key", key);
  }
  RACER_REFLECT()
};

}  // namespace racer
