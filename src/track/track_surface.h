#pragma once
// TrackSurface: builds a track's road, markings, barriers, embankments, ground
// and scenery under its object when the scene comes alive. The objects it makes
// are not saved with the scene: the track file is the source.
//
// Tags: the road is "Road", the barriers "Wall" (the opponent assist steers
// away from walls), the embankments and the ground "Terrain".
#include <string>

#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "track/track_asset.h"

namespace racer {

class TrackSurface : public Behaviour {
 public:
  AssetRef<TrackAsset> track;   ///< the track file to build
  bool buildScenery = true;     ///< trees, stands, lights, signs and bridge pillars
  bool buildVisuals = true;     ///< meshes to draw (off for tools that only need colliders)

  void onCreate() override;

  template <class V>
  void reflect(V& v) {
    v("track", track)("buildScenery", buildScenery)("buildVisuals", buildVisuals);
  }
  RACER_REFLECT()

  /// Number of objects the last build made (tests).
  int builtObjects() const { return built_; }

 private:
  int built_ = 0;
};

void registerTrackTypes();

}  // namespace racer
