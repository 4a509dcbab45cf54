#pragma once
// TrackAsset: a track file (assets/tracks/<name>.json) with its geometry, built
// once per process and shared by every scene that shows the track.
#include <memory>
#include <string_view>

#include "platform/assets/asset.h"
#include "platform/assets/asset_database.h"
#include "track/track_definition.h"
#include "track/track_geometry.h"

namespace racer {

class TrackAsset : public Asset {
 public:
  TrackDefinition definition;
  TrackGeometry geometry;

  /// The AssetDatabase loader for tracks.
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);
};

}  // namespace racer
