/*
 * Finds object templates by name and copies them into scenes. Both instantiate forms choose the
 * asset database with assetsOf, fetch the template through load, and return null without changing
 * the scene when that fails.
 */
#include "platform/services/resources.h"

#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"

namespace racer {

ObjectTemplate* Resources::load(std::string_view name) {
  return load(engine().assets(), name);
}

ObjectTemplate* Resources::load(AssetDatabase& assets, std::string_view name) {
  // The file check is made only for a template not yet loaded, and gives a missing file its own
  // message. If pathOf itself fails, control falls through to assets.load below, whose error is
  // then reported.
  if (!assets.isLoaded<ObjectTemplate>(name)) {
    auto path = assets.pathOf("templates", name, ".json");
    if (path && !std::filesystem::exists(path.value())) {
      const std::string message = "there is no template named '" + std::string(name) + "' (" +
                                  path.value().string() + ")";
      if (assets.firstReport(message)) Log::warning("resources", message);
      return nullptr;
    }
  }
  auto r = assets.load<ObjectTemplate>(name);
  if (!r) {
    const std::string message = "cannot load template '" + std::string(name) + "': " + r.message();
    if (assets.firstReport(message)) Log::warning("resources", message);
    return nullptr;
  }
  return r.value();
}

namespace {
AssetDatabase& assetsOf(Scene& scene) {
  return scene.assets() ? *scene.assets() : engine().assets();
}
}  // namespace

GameObject* Resources::instantiate(Scene& scene, std::string_view name) {
  ObjectTemplate* t = load(assetsOf(scene), name);
  return t ? &scene.instantiate(*t) : nullptr;
}

GameObject* Resources::instantiate(Scene& scene, std::string_view name, const Vec3& position,
                                   const Quat& rotation) {
  ObjectTemplate* t = load(assetsOf(scene), name);
  return t ? &scene.instantiate(*t, position, rotation) : nullptr;
}

}  // namespace racer
