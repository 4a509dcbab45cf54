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
//   sounds/     sound clips        <name>.ogg (or .wav)
//   textures/   images             <name>.png
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/assets/asset.h"
#include "platform/core/result.h"

namespace racer {

class AssetDatabase {
 public:
  /// Assets that load others while loading (a template holding copies of templates) may chain
  /// this deep; a longer chain is refused, as a cycle is.
  static constexpr size_t kMaxLoadDepth = 16;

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

  /// The shared instance of asset `name` of type T, loading it on first use. A failed load is
  /// remembered: later calls give the same message without reading the file again.
  template <class T>
  Result<T*> load(std::string_view name) {
    auto r = loadAny(std::type_index(typeid(T)), name);
    if (!r) return Result<T*>::failure(r.message());
    T* typed = dynamic_cast<T*>(r.value());
    if (!typed) return Result<T*>::failure("asset '" + std::string(name) + "' has another type");
    return typed;
  }
  /// Like load, but logs the error (once per broken asset) and returns null.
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
    failures_.erase({std::type_index(typeid(T)), name});
    assets_[{std::type_index(typeid(T)), std::move(name)}] = std::move(asset);
    return raw;
  }
  template <class T>
  bool isLoaded(std::string_view name) const {
    return assets_.count({std::type_index(typeid(T)), std::string(name)}) != 0;
  }

  /// True the first time `message` is passed here, false after: callers that report failed
  /// loads (get, Resources) say each one once per process however often it is asked for.
  bool firstReport(const std::string& message);

  /// Drops every loaded asset and every remembered failure (tests).
  void clear();
  /// Drops asset `name` of type T (or its remembered failure); the next load reads it again.
  template <class T>
  void unload(std::string_view name) {
    const std::pair<std::type_index, std::string> key{std::type_index(typeid(T)), std::string(name)};
    assets_.erase(key);
    failures_.erase(key);
  }

 private:
  Result<Asset*> loadAny(std::type_index type, std::string_view name);
  void logError(const std::string& message);

  std::filesystem::path root_;
  static std::map<std::type_index, Loader>& loaders();
  std::map<std::pair<std::type_index, std::string>, std::unique_ptr<Asset>> assets_;
  std::map<std::pair<std::type_index, std::string>, std::string> failures_;  // message by asset
  std::vector<std::string> reported_;  // messages already given by firstReport
  std::vector<std::pair<std::type_index, std::string>> loading_;  // cycle detection
  int refusals_ = 0;  // loads refused as circular or too deep, so far
};

}  // namespace racer
