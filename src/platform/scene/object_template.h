#pragma once
// ObjectTemplate: an object tree loaded from assets/templates/<name>.json and
// kept in memory for the whole process, outside any playing scene (nothing in
// it runs). Scenes copy it with Scene::instantiate. Changes made to the
// template at run time (a colour set on one of its components) show in every
// copy made afterwards.
//
// File format: {"object": { ...one object as in scene files, with children... }}
#include <memory>

#include <nlohmann/json.hpp>

#include "platform/assets/asset.h"
#include "platform/core/result.h"

namespace racer {

class AssetDatabase;
class GameObject;
class Scene;

class ObjectTemplate : public Asset {
 public:
  ObjectTemplate();
  ~ObjectTemplate() override;

  GameObject& root() const { return *root_; }
  Scene& storage() const { return *storage_; }

  /// Loads template `name` (the AssetDatabase loader for ObjectTemplate).
  static Result<std::unique_ptr<Asset>> load(AssetDatabase& assets, std::string_view name);
  /// Builds a template from an object description in memory (tests, generated content).
  static Result<std::unique_ptr<ObjectTemplate>> fromJson(AssetDatabase* assets, std::string name,
                                                          const nlohmann::json& object,
                                                          const std::string& fileLabel = "",
                                                          const std::string& pointer = "");

 private:
  std::unique_ptr<Scene> storage_;
  GameObject* root_ = nullptr;
};

}  // namespace racer
