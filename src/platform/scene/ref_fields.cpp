/*
 * Turns object references into JSON and back. While a file is read, its objects go into a list
 * sorted by id and id references wait as fixups; resolveFixups then looks up the ids and sets the
 * handles, so it must run after the last object is added. pickComponent narrows a found object to
 * one component, and templateObject walks a path inside a loaded template. writeReference goes the
 * other way and chooses the form from where the target lives.
 */
#include "platform/scene/ref_fields.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

Object* objectOf(GameObject& object) { return &object; }

bool SceneReadContext::addObjectId(int id, GameObject* object) {
  auto at = objectsById.end();
  // Rising ids skip the search and are appended. Otherwise the search keeps the list sorted, which
  // objectById relies on: with 1, 2, 5 stored, 3 goes in before 5, and a second 5 replaces the
  // stored object.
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

GameObject* SceneReadContext::objectById(int id) const {
  auto at = std::lower_bound(objectsById.begin(), objectsById.end(), id,
                             [](const auto& entry, int value) { return entry.first < value; });
  return at != objectsById.end() && at->first == id ? at->second : nullptr;
}

void SceneReadContext::resolveFixups() {
  // Each ref points straight at a field of an object just read, so those objects must stay in
  // place until this has run. A failed reference stays unset, because the reader reset it before
  // queuing.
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

Object* pickComponent(GameObject& object, const std::type_info& /*type*/, bool (*isT)(Component*),
                      int index, const std::string& typeName, std::string& error) {
  const auto& comps = object.components();
  // An index wins over a type name, which is then not checked. With two components, index 2 is an
  // error, not a fallback to the first match.
  if (index >= 0) {
    if (index >= int(comps.size()) || !isT(comps[index].get())) {
      error = "component " + std::to_string(index) + " of '" + object.name() +
              "' is missing or has another type";
      return nullptr;
    }
    return comps[index].get();
  }
  // The type named by the file (its registered name or an alias), when it names one.
  const TypeInfo* named = typeName.empty() ? nullptr : TypeRegistry::instance().find(typeName);
  for (const auto& c : comps) {
    if (!isT(c.get())) continue;
    // An unknown type name leaves named null; without the test on c->type(), a component without a
    // registered type would match it.
    if (!typeName.empty() && (!c->type() || c->type() != named)) continue;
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
  // "a/b" takes two rounds, "a" from 0 and "b" from 2. An empty path skips the loop and gives the
  // root.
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

namespace {
// Leaves out the root's name, as templateObject starts there: the root gives "", and b under a
// gives "a/b".
std::string pathInTemplate(const GameObject& object) {
  std::string path;
  for (const GameObject* o = &object; o->transform().parentObject(); o = o->transform().parentObject())
    path = o->name() + (path.empty() ? "" : "/" + path);
  return path;
}
}  // namespace

nlohmann::json writeReference(const Object* target, const WriteContext& context) {
  if (!target) return nullptr;
  const GameObject* owner = dynamic_cast<const GameObject*>(target);
  int componentIndex = -1;
  if (!owner) {
    const auto* c = dynamic_cast<const Component*>(target);
    if (!c) return nullptr;
    owner = &c->gameObject();
    const auto& comps = owner->components();
    for (size_t i = 0; i < comps.size(); ++i)
      if (comps[i].get() == c) componentIndex = int(i);
  }
  if (int id = context.localId(owner->handle()); id >= 0) {
    nlohmann::json r = {{"ref", id}};
    if (componentIndex >= 0) r["component"] = componentIndex;
    return r;
  }
  // The handle is the target's own, so a component needs no index here.
  if (context.allowExternalHandles) {
    Handle h = target->handle();
    return {{"handle", {h.index, h.generation}}};
  }
  if (!owner->scene().isPlaying()) {
    nlohmann::json r = {{"template", owner->scene().name()}, {"path", pathInTemplate(*owner)}};
    if (componentIndex >= 0) r["component"] = componentIndex;
    return r;
  }
  // The target is outside the written objects and in a playing scene, so the reference is lost.
  return nullptr;
}

}  // namespace racer
