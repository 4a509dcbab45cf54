#pragma once
// InputData: the race's keyboard binding. One shared instance for the whole run.
// Asset file: {"type": "InputData", "pauseKey": "Escape"} (key names as in key.h).
#include "platform/assets/data_asset.h"
#include "platform/input/key.h"

namespace racer {

class InputData : public DataAsset {
 public:
  Key pauseKey = Key::None;  ///< toggles pause during a race (None = no key)

  template <class V>
  void reflect(V& v) {
    v("pauseKey", pauseKey);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
