/*
 * Holds the parts of JSON reading that need no template: the id table, the resolving of
 * references, template lookup and the check for unclaimed keys. References wait as fixups because
 * a file may name an object that comes later, so resolveFixups() belongs after the last
 * addObjectId(). Failures are gathered as messages, which lets one read report several.
 */
#include "platform/scene/json_reader.h"

#include <algorithm>

#include "platform/assets/object_template.h"
#include "platform/scene/game_object.h"
#include "platform/scene/type_registry.h"

namespace racer {

Object* objectOf(GameObject& object) { return &object; }

bool ReadContext::addObjectId(int id, GameObject* object) {
  auto at = objectsById.end();
  // Only an id not above the last one needs the search: with 1, 4 and 9 stored, 12 is appended and
  // 5 goes in before 9.
  if (!objectsById.empty() && objectsById.back().first >= id)
    at = std::lower_bound(objectsById.begin(), objectsById.end(), id,
                          [](const auto& entry, int value) { return entry.first < value; });
  if (at != objectsById.end() && at->first == id) {
    at->second = object;
    return false;
  }
  objectsById.insert(at, {id, object});
  return true;
}

GameObject* ReadContext::objectById(int id) const {
  auto at = std::lower_bound(objectsById.begin(), objectsById.end(), id,
                             [](const auto& entry, int value) { return entry.first < value; });
  return at != objectsById.end() && at->first == id ? at->second : nullptr;
}

void ReadContext::resolveFixups() {
  // Each fixup points at the reference field itself, so the field must not have moved or been
  // destroyed since it was read.
  for (auto& f : fixups) {
    GameObject* object = objectById(f.id);
    if (!object) {
      error(f.pointer, "refers to object id " + std::to_string(f.id) + ", which is not in this file");
      continue;
    }
    std::string why;
    Object* target = f.pick(*object, why);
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
  // An index of 0 or more decides alone: it counts components of all types, and typeName is
  // ignored. A negative index means the first match.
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
  // For "a/b" the first pass takes "a" and sets start to 2, the second takes "b" and sets it to 4,
  // which ends the loop. An empty path yields the root.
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

bool JsonReader::visited(std::string_view key) const {
  for (size_t i = 0; i < visitedCount_; ++i)
    if (visited_[i] == key) return true;
  for (auto name : moreVisited_)
    if (name == key) return true;
  return false;
}

// Call this after the last field has been visited, since a key not claimed by then is reported as
// unknown.
void JsonReader::finish() {
  if (!value_.is_object()) return;
  for (auto it = value_.begin(); it != value_.end(); ++it)
    if (!visited(it.key())) ctx_.error(JsonPath(path_, it.key()), "unknown field");
}

}  // namespace racer
