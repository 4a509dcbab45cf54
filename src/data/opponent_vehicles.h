#pragma once
// OpponentVehicles: the names and cars of the computer-driven racers. One
// shared instance for the whole run; only the race scene reads it.
#include <string>
#include <vector>

#include "platform/assets/data_asset.h"
#include "platform/scene/object_template.h"

namespace racer {

class OpponentVehicles : public DataAsset {
 public:
  std::vector<std::string> opponentNames;          ///< racer names of the computer-driven cars
  std::vector<AssetRef<ObjectTemplate>> vehicles;  ///< cars spawned for them

  template <class V>
  void reflect(V& v) {
    v("opponentNames", opponentNames)("vehicles", vehicles);
  }
  RACER_REFLECT_ASSET()
};

}  // namespace racer
