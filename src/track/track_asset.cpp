/*
 * Turns a track name into a finished asset in four steps: find the path, parse the JSON, validate
 * the definition and build the geometry. The first step that fails ends the load with its message.
 */
#include "track/track_asset.h"

#include "platform/json/json_file.h"

namespace racer {

Result<std::unique_ptr<Asset>> TrackAsset::load(AssetDatabase& assets, std::string_view name) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("tracks", name, ".json");
  if (!path) return R::failure(path.message());
  auto json = readJsonFile(path.value());
  if (!json) return R::failure(json.message());
  auto def = TrackDefinition::fromJson(json.value(), path.value().string());
  if (!def) return R::failure(def.message());
  auto geometry = buildTrackGeometry(def.value());
  // Geometry messages name no file, so the path is added here; fromJson was given it as its label.
  if (!geometry) return R::failure(path.value().string() + ": " + geometry.message());
  auto asset = std::make_unique<TrackAsset>();
  asset->definition = std::move(def.value());
  asset->geometry = std::move(geometry.value());
  return std::unique_ptr<Asset>(std::move(asset));
}

}  // namespace racer
