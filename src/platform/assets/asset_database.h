#pragma once
// AssetDatabase: loads assets by kind and name from the asset folder, once per
// process, and hands out the shared instance. Each kind registers a loader
// (the engine registers its own; the game registers its data assets).
//
// Folders under the asset root:
//   data/       data assets        <name>.json  {"type": "<registered type>", ...fields}
//   templates/  object templates   <name>.json  {"object": {...}}
//   scenes/     scenes             <name>.json  {"objects": [...]}
//   materials/  render materials   <name>.json
//   sounds/     sound clips        <name>.wav
//   textures/   images             <name>.png
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>

#include "platform/assets/asset.h"
#include "platform/core/result.h"

namespace racer {

class AssetDatabase {
 public:
  using Loader = std::function<Result<std::unique_ptr<Asset>>(AssetDatabase&, std::string_view name)>;

  explicit AssetDatabase(std::filesystem::path root);
  ~AssetDatabase();

  const std::filesystem::path& root() const { return root_; }

  /// `root/folder/name.ext`, checked to stay inside the root.
  Result<std::filesystem::path> pathOf(std::string_view folder, std::string_view name,
                                       std::string_view extension) const;

  /// Registers (for every database of the process) how assets of type T are loaded.
  /// A second registration replaces the first.
  template <class T>
  static void registerLoader(Loader loader) {
    loaders()[std::type_index(typeid(T))] = std::move(loader);
  }

  /// The shared instance of asset `name` of type T, loading it on first use.
  template <class T>
  Result<T*> load(std::string_view name) {
    auto r = loadAny(std::type_index(typeid(T)), name);
    if (!r) return Result<T*>::failure(r.message());
    T* typed = dynamic_cast<T*>(r.value());
    if (!typed) return Result<T*>::failure("asset '" + std::string(name) + "' has another type");
    return typed;
  }
  /// Like load, but logs the error and returns null.
  template <class T>
  T* get(std::string_view name) {
    auto r = load<T>(name);
    if (!r) {
      logError(r.message());
      return nullptr;
    }
    return r.value();
  }
  /// Puts an asset made in code under `name` (tests, generated content).
  template <class T>
  T* add(std::string name, std::unique_ptr<T> asset) {
    T* raw = asset.get();
    asset->setAssetName(name);
    assets_[{std::type_index(typeid(T)), std::move(name)}] = std::move(asset);
    return raw;
  }
  template <class T>
  bool isLoaded(std::string_view name) const {
    return assets_.count({std::type_index(typeid(T)), std::string(name)}) != 0;
  }

  /// Drops every loaded asset (tests).
  void clear();

 private:
  Result<Asset*> loadAny(std::type_index type, std::string_view name);
  static void logError(const std::string& message);

  std::filesystem::path root_;
  static std::map<std::type_index, Loader>& loaders();
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> assets_;
  std::vector<std::pair<std::type_index, std::string>> loading_;  // cycle detection
};

}  // namespace racer
