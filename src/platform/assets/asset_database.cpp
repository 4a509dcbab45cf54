#include "platform/assets/asset_database.h"

#include "platform/assets/asset_path.h"
#include "platform/core/log.h"

namespace racer {

AssetDatabase::AssetDatabase(std::filesystem::path root) : root_(std::move(root)) {}

AssetDatabase::~AssetDatabase() { clear(); }

void AssetDatabase::clear() {
  // Destroy in reverse order of loading is not tracked; templates hold objects that may refer
  // to other assets only by pointer, which nothing dereferences during destruction.
  assets_.clear();
  failures_.clear();
  reported_.clear();
}

Result<std::filesystem::path> AssetDatabase::pathOf(std::string_view folder, std::string_view name,
                                                    std::string_view extension) const {
  return assetPath(root_, folder, name, extension);
}

std::map<std::type_index, AssetDatabase::Loader>& AssetDatabase::loaders() {
  // Built on the first call, so a registration that runs during static initialisation still finds
  // a constructed map.
  static std::map<std::type_index, Loader> map;
  return map;
}

bool AssetDatabase::firstReport(const std::string& message) {
  for (const auto& m : reported_)
    if (m == message) return false;
  reported_.push_back(message);
  return true;
}

void AssetDatabase::logError(const std::string& message) {
  if (firstReport(message)) Log::error("assets", message);
}

Result<Asset*> AssetDatabase::loadAny(std::type_index type, std::string_view name) {
  auto key = std::make_pair(type, std::string(name));
  if (auto it = assets_.find(key); it != assets_.end()) return it->second.get();
  if (auto it = failures_.find(key); it != failures_.end()) return Result<Asset*>::failure(it->second);
  auto loader = loaders().find(type);
  if (loader == loaders().end())
    return Result<Asset*>::failure("no loader for the asset type of '" + std::string(name) + "'");
  for (const auto& l : loading_) {
    if (l == key) {
      ++refusals_;
      return Result<Asset*>::failure("asset '" + std::string(name) + "' refers to itself");
    }
  }
  if (loading_.size() >= kMaxLoadDepth) {
    ++refusals_;
    std::string chain;
    for (const auto& l : loading_) chain += "'" + l.second + "' > ";
    return Result<Asset*>::failure("assets load each other more than " +
                                   std::to_string(kMaxLoadDepth) + " levels deep: " + chain + "'" +
                                   std::string(name) + "'");
  }
  loading_.push_back(key);
  const int refusalsBefore = refusals_;
  auto loaded = loader->second(*this, name);
  loading_.pop_back();
  if (!loaded) {
    // A failure that came from a chain being too deep or circular is not remembered: the same
    // asset may load when it is asked for on its own.
    if (refusals_ == refusalsBefore) failures_[key] = loaded.message();
    return Result<Asset*>::failure(loaded.message());
  }
  std::unique_ptr<Asset> asset = std::move(loaded.value());
  asset->setAssetName(std::string(name));
  Asset* raw = asset.get();
  assets_[key] = std::move(asset);
  return raw;
}

}  // namespace racer
