/*
 * Turns a JSON file from the data folder into a data asset. The path is resolved, the file parsed
 * and its "type" compared with the expected name before an object is created and filled by its own
 * readFields. A fault at any of these steps returns a failure message and no asset.
 */
#include "platform/assets/data_asset.h"

#include "platform/assets/asset_fields.h"
#include "platform/json/json_file.h"
#include "platform/json/json_reader.h"

namespace racer {

void DataAsset::readFields(JsonReader&) {}
void DataAsset::writeFields(JsonWriter&) const {}

namespace detail {

Result<std::unique_ptr<Asset>> loadDataAsset(AssetDatabase& assets, std::string_view name,
                                             const std::string& typeName,
                                             std::unique_ptr<DataAsset> (*create)()) {
  using R = Result<std::unique_ptr<Asset>>;
  auto path = assets.pathOf("data", name, ".json");
  if (!path) return R::failure(path.message());
  auto doc = readJsonFile(path.value());
  if (!doc) return R::failure(doc.message());
  const auto& json = doc.value();
  std::string label = path.value().string();
  if (!json.is_object()) return R::failure(label + ": /: expected an object");
  // `json` is const, and operator[] on a const object must not be given a missing key, so
  // contains() comes first.
  if (!json.contains("type") || !json["type"].is_string())
    return R::failure(label + ": /type: expected the asset type \"" + typeName + "\"");
  if (json["type"].get<std::string>() != typeName)
    return R::failure(label + ": /type: expected \"" + typeName + "\", found \"" +
                      json["type"].get<std::string>() + "\"");
  auto asset = create();
  AssetReadContext ctx;
  ctx.file = label;
  ctx.assets = &assets;
  JsonReader reader(json, "", ctx);
  reader.ignore("type");
  reader.ignore("comment");
  asset->readFields(reader);
  reader.finish();
  // readFields returns nothing, so field errors arrive through `ctx`; the partly filled asset is
  // then dropped.
  if (!ctx.ok()) return R::failure(ctx.message());
  return std::unique_ptr<Asset>(std::move(asset));
}

}  // namespace detail
}  // namespace racer
