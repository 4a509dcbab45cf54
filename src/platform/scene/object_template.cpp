/*
 * Turns a JSON object description into a template that owns a private, non-playing Scene holding
 * the built tree. load() finds and checks the file, then hands its "object" value to fromJson(),
 * which builds the tree. Each failing step returns its message and no template.
 */
#include "platform/scene/object_template.h"

#include "platform/assets/asset_database.h"
#include "platform/json/json_file.h"
#include "platform/scene/scene.h"

namespace racer {

// Defined here because the unique_ptr member needs the complete Scene type, which the header only
// forward-declares.
ObjectTemplate::ObjectTemplate() = default;
ObjectTemplate::~ObjectTemplate() = default;

Result<std::unique_ptr<ObjectTemplate>> ObjectTemplate::fromJson(AssetDatabase* assets,
                                                                 std::string name,
                                                                 const nlohmann::json& object,
                                                                 const std::string& fileLabel,
                                                                 const std::string& pointer) {
  auto t = std::make_unique<ObjectTemplate>();
  t->storage_ = std::make_unique<Scene>(name, /*playing=*/false, assets);
  // On failure, t goes out of scope and takes the partly filled scene with it. The name is still
  // needed here, so it is moved only afterwards.
  auto r = t->storage_->readObject(object, fileLabel.empty() ? name : fileLabel, pointer);
  if (!r) return Result<std::unique_ptr<ObjectTemplate>>::failure(r.message());
  t->root_ = r.value();
  t->setAssetName(std::move(name));
  return t;
}

Result<std::unique_ptr<Asset>> ObjectTemplate::load(AssetDatabase& assets, std::string_view name) {
  auto path = assets.pathOf("templates", name, ".json");
  if (!path) return Result<std::unique_ptr<Asset>>::failure(path.message());
  auto doc = readJsonFile(path.value());
  if (!doc) return Result<std::unique_ptr<Asset>>::failure(doc.message());
  const auto& json = doc.value();
  std::string label = path.value().string();
  // The order matters: on a const json, operator[] with a missing key is undefined, so contains()
  // must run first.
  if (!json.is_object() || !json.contains("object") || !json["object"].is_object())
    return Result<std::unique_ptr<Asset>>::failure(label + ": /: expected {\"object\": {...}}");
  // Any other top-level key fails the load, so a misspelt one is reported instead of ignored.
  for (auto it = json.begin(); it != json.end(); ++it)
    if (it.key() != "object" && it.key() != "comment")
      return Result<std::unique_ptr<Asset>>::failure(label + ": /" + it.key() +
                                                     ": unknown key (expected \"object\")");
  auto t = fromJson(&assets, std::string(name), json["object"], label, "/object");
  if (!t) return Result<std::unique_ptr<Asset>>::failure(t.message());
  return std::unique_ptr<Asset>(std::move(t.value()));
}

}  // namespace racer
