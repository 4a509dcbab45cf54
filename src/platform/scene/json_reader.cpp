#include "platform/scene/json_reader.h"

#include "platform/assets/object_template.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_registry.h"

namespace racer {

Object* objectOf(GameObject& object) { return &object; }

void ReadContext::resolveFixups() {
  for (auto& f : fixups) {
    auto it = objectsById.find(f.id);
    if (it == objectsById.end()) {
      error(f.pointer, "refers to object id " + std::to_string(f.id) + ", which is not in this file");
      continue;
    }
    std::string why;
    Object* target = f.pick(*it->second, why);
    if (!target) {
      error(f.pointer, why);
      continue;
    }
    f.ref->setHandle(target->handle());
  }
  fixups.clear();
}

std::string ReadContext::message() const {
  std::string out;
  for (const auto& e : errors) out += (out.empty() ? "" : "\n") + e;
  return out;
}

Object* pickComponent(GameObject& object, const std::type_info& /*type*/, bool (*isT)(Component*),
                      int index, const std::string& typeName, std::string& error) {
  const auto& comps = object.components();
  if (index >= 0) {
    if (index >= int(comps.size()) || !isT(comps[index].get())) {
      error = "component " + std::to_string(index) + " of '" + object.name() +
              "' is missing or has another type";
      return nullptr;
    }
    return comps[index].get();
  }
  for (const auto& c : comps) {
    if (!isT(c.get())) continue;
    if (!typeName.empty() && (!c->type() || c->type()->name != typeName)) continue;
    return c.get();
  }
  error = "'" + object.name() + "' has no " + (typeName.empty() ? "component of the expected type" : typeName);
  return nullptr;
}

GameObject* templateObject(AssetDatabase& assets, const std::string& name, const std::string& path,
                           std::string& error) {
  auto t = assets.load<ObjectTemplate>(name);
  if (!t) {
    error = t.message();
    return nullptr;
  }
  GameObject* object = &t.value()->root();
  size_t start = 0;
  while (start < path.size()) {
    size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    std::string part = path.substr(start, end - start);
    Transform* child = object->transform().find(part);
    if (!child) {
      error = "template '" + name + "' has no object '" + path + "'";
      return nullptr;
    }
    object = &child->gameObject();
    start = end + 1;
  }
  return object;
}

void JsonReader::finish() {
  if (!value_.is_object()) return;
  for (auto it = value_.begin(); it != value_.end(); ++it) {
    bool known = false;
    for (const auto& v : visited_)
      if (v == it.key()) {
        known = true;
        break;
      }
    if (!known) ctx_.error(pointer_ + "/" + it.key(), "unknown field");
  }
}

}  // namespace racer
