#pragma once
// Resources: named object templates and assets the game creates at run time
// ("Audio Clip - Nitro", "Waypoint", ...). Templates live in
// assets/templates/<name>.json; other assets in their own folders.
#include <string_view>

#include "platform/assets/asset_database.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/math/quat.h"
#include "platform/math/vec3.h"

namespace racer {

class GameObject;
class ObjectTemplate;
class Scene;

class Resources {
 public:
  /// Template `name`, loaded on first use; null when missing or broken, with one log line the
  /// first time (a broken template asked for at every checkpoint is reported once).
  static ObjectTemplate* load(std::string_view name);
  /// The same from a given asset database (a scene's own).
  static ObjectTemplate* load(AssetDatabase& assets, std::string_view name);
  /// Any other asset kind by name (AudioClip, data assets); null and a log line on failure.
  template <class T>
  static T* loadAsset(std::string_view name) {
    AssetDatabase& assets = engine().assets();
    auto r = assets.load<T>(name);
    if (!r) {
      if (assets.firstReport(r.message())) Log::warning("resources", r.message());
      return nullptr;
    }
    return r.value();
  }
  /// A top-level copy of template `name` in `scene`, with the template's pose; null when the
  /// template is missing. Its components come alive at once (a sound with playOnAwake plays).
  /// The template comes from the scene's asset database (the engine's for a scene without one).
  static GameObject* instantiate(Scene& scene, std::string_view name);
  static GameObject* instantiate(Scene& scene, std::string_view name, const Vec3& position,
                                 const Quat& rotation);
};

}  // namespace racer
