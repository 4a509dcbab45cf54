#pragma once
// Ref<T> fields in files. A reference is written and read as
//   {"ref": id}                       an object of the same file (optionally "component": k,
//                                     or "type": "Name", to pick one of its components)
//   {"template": name, "path": "a/b"} an object inside a loaded object template
//   {"handle": [index, generation]}   an object of this process (in-process copies only)
//   null
// References by id are resolved once the whole file is read (SceneReadContext::resolveFixups).
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/assets/asset_fields.h"
#include "platform/json/json_file.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"
#include "platform/scene/component.h"
#include "platform/scene/ref.h"

namespace racer {

class GameObject;

/// Reading a scene or template file: the file's objects by id, and the references to them that
/// wait for the whole file to be read.
struct SceneReadContext : AssetReadContext {
  /// The file's objects by id, sorted by id (ids mostly come in order: appending is the rule).
  std::vector<std::pair<int, GameObject*>> objectsById;

  /// Picks the target of a reference once the file's objects exist. Returns null and sets
  /// `error` when the target does not fit.
  using Picker = std::function<Object*(GameObject& object, std::string& error)>;
  struct Fixup {
    RefBase* ref;
    int id;
    Picker pick;
    std::string pointer;
  };
  std::vector<Fixup> fixups;

  /// Records object `id`; false (and the later object kept) when the id was used before.
  bool addObjectId(int id, GameObject* object);
  /// The object with file id `id`, or null.
  GameObject* objectById(int id) const;
  /// Resolves the pending references; records an error for each that fails.
  void resolveFixups();
};

/// The Object base of a game object (GameObject is incomplete here).
Object* objectOf(GameObject& object);
/// Finds component `typeName` (or the k-th component) on `object` that is a T.
Object* pickComponent(GameObject& object, const std::type_info& type,
                      bool (*isT)(Component*), int index, const std::string& typeName,
                      std::string& error);
/// Looks up the object at `path` ("" = the root, "a/b" = descendants by name) of template `name`.
GameObject* templateObject(AssetDatabase& assets, const std::string& name, const std::string& path,
                           std::string& error);
/// How a reference to `target` is written: {"ref": id[, "component": k]}, {"handle": [...]},
/// {"template": name, "path": p} or null.
nlohmann::json writeReference(const Object* target, const WriteContext& context);

template <class T>
struct JsonField<Ref<T>> {
  static void read(JsonReader& reader, const nlohmann::json& v, Ref<T>& out, const JsonPath& ptr) {
    ReadContext& ctx = reader.context();
    if (v.is_null()) {
      out.reset();
      return;
    }
    if (!v.is_object())
      return ctx.error(ptr, "expected a reference {\"ref\": id} or null, found " + jsonTypeName(v));
    auto pickTarget = [](GameObject& object, int index, const std::string& typeName,
                         std::string& error) -> Object* {
      if constexpr (std::is_same_v<T, GameObject>) {
        (void)index;
        (void)typeName;
        (void)error;
        return objectOf(object);
      } else {
        return pickComponent(
            object, typeid(T), [](Component* c) { return dynamic_cast<T*>(c) != nullptr; },
            index, typeName, error);
      }
    };
    int index = v.contains("component") && v["component"].is_number_integer()
                    ? v["component"].get<int>()
                    : -1;
    std::string typeName =
        v.contains("type") && v["type"].is_string() ? v["type"].get<std::string>() : "";
    if (v.contains("ref")) {
      if (!v["ref"].is_number_integer())
        return ctx.error(JsonPath(ptr, "ref"),
                         "expected an object id, found " + jsonTypeName(v["ref"]));
      out.reset();
      const int id = v["ref"].get<int>();
      auto* scene = dynamic_cast<SceneReadContext*>(&ctx);
      if (!scene)  // a file without objects (a data asset)
        return ctx.error(ptr, "refers to object id " + std::to_string(id) +
                                  ", which is not in this file");
      scene->fixups.push_back({&out, id,
                               [pickTarget, index, typeName](GameObject& o, std::string& e) {
                                 return pickTarget(o, index, typeName, e);
                               },
                               ptr.str()});
    } else if (v.contains("handle")) {
      const auto& h = v["handle"];
      auto isWord = [](const nlohmann::json& n) {
        return n.is_number_unsigned() && n.get<uint64_t>() <= std::numeric_limits<uint32_t>::max();
      };
      if (!h.is_array() || h.size() != 2 || !isWord(h[0]) || !isWord(h[1]))
        return ctx.error(JsonPath(ptr, "handle"), "expected [index, generation]");
      out.setHandle(Handle{h[0].get<uint32_t>(), h[1].get<uint32_t>()});
    } else if (v.contains("template")) {
      AssetDatabase* assets = assetsOf(ctx);
      if (!assets) return ctx.error(ptr, "no asset database to resolve templates");
      std::string error;
      if (!v["template"].is_string())
        return ctx.error(JsonPath(ptr, "template"),
                         "expected a template name, found " + jsonTypeName(v["template"]));
      if (v.contains("path") && !v["path"].is_string())
        return ctx.error(JsonPath(ptr, "path"),
                         "expected a path in the template, found " + jsonTypeName(v["path"]));
      GameObject* object = templateObject(*assets, v["template"].get<std::string>(),
                                          v.value("path", std::string()), error);
      if (!object) return ctx.assetError(ptr, error);
      Object* target = pickTarget(*object, index, typeName, error);
      if (!target) return ctx.error(ptr, error);
      out.setHandle(target->handle());
    } else {
      ctx.error(ptr, "expected \"ref\", \"handle\" or \"template\" in a reference");
    }
  }
  static nlohmann::json write(JsonWriter& writer, const Ref<T>& v) {
    return writeReference(v.object(), writer.context());
  }
};

}  // namespace racer
