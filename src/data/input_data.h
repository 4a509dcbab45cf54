#pragma once
// InputData: the race's keyboard binding. One shared instance for the whole run.
#include <string>

#include "platform/assets/data_asset.h"

namespace racer {

class InputData : public DataAsset {
 public:
  /// Key that toggles pause during a race, by key name ("Escape", "P").
  std::string pauseKey;

  template <class V>
  void reflect(V& v) {
    v("pauseKey", pauseKey);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
