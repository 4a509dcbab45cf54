// Scene: reading objects from JSON, writing them back, and copying objects.
#include <cstring>

#include "platform/assets/asset_database.h"
#include "platform/json/json_reader.h"
#include "platform/json/json_writer.h"
#include "platform/scene/object_template.h"
#include "platform/scene/ref_fields.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {
// The keys an object description may hold; readObjectRecursive reports any other. Copies pass
// through the same check, so a key that writeObject starts to write must be added here too, or
// copying logs an error for it.
constexpr std::string_view kObjectKeys[] = {"id",    "name",       "tag",      "active",
                                            "position", "rotation", "scale",    "components",
                                            "children", "template", "comment"};

bool isObjectKey(std::string_view key) {
  for (auto k : kObjectKeys)
    if (k == key) return true;
  return false;
}

// Levels from the top of the scene down to `object` (a top-level object is at 1).
int depthOf(const GameObject& object) {
  int depth = 1;
  for (const Transform* t = object.transform().parent(); t; t = t->parent()) ++depth;
  return depth;
}

// Compares the stored bytes rather than the values: 0.0 and -0.0 are equal under == but differ
// here. writeObject relies on this to leave out a pose only when reading it back gives the same
// bits.
template <class T>
bool sameBits(const T& a, const T& b) {
  return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Joins at most the first 12 type names, adding ", ..." from the 13th on, so that an error message
// stays short.
std::string knownTypesHint() {
  auto names = TypeRegistry::instance().names();
  std::string list;
  for (size_t i = 0; i < names.size() && i < 12; ++i) list += (i ? ", " : "") + names[i];
  if (names.size() > 12) list += ", ...";
  return list;
}
}  // namespace

// Reads the entries in order. A malformed entry or an unknown type is reported and skipped while
// the rest are still read, so one pass can collect several errors. With overrideExisting an entry
// changes the matching component already on the object, and a new one is added only when there is
// no match.
void Scene::readComponents(GameObject& object, const nlohmann::json& list, const JsonPath& pointer,
                           SceneReadContext& ctx, bool overrideExisting) {
  if (!list.is_array()) return ctx.error(pointer, "expected an array, found " + jsonTypeName(list));
  std::map<const TypeInfo*, int> seen;  // occurrences per type, for overrides of templates
  for (size_t i = 0; i < list.size(); ++i) {
    const auto& entry = list[i];
    const JsonPath ptr(pointer, i);
    auto typeIt = entry.is_object() ? entry.find("type") : entry.end();
    // The order of these tests matters: typeIt may be dereferenced only once the entry is known to
    // be an object that has the key.
    if (!entry.is_object() || typeIt == entry.end() || !typeIt->is_string()) {
      ctx.error(ptr, "expected a component {\"type\": \"Name\", ...}");
      continue;
    }
    const std::string& typeName = typeIt->get_ref<const std::string&>();
    const TypeInfo* type = TypeRegistry::instance().find(typeName);
    if (!type) {
      ctx.error(JsonPath(ptr, "type"),
                "unknown component type \"" + typeName + "\" (known: " + knownTypesHint() + ")");
      continue;
    }
    Component* component = nullptr;
    if (overrideExisting) {
      // The n-th entry of a type goes to the n-th component of that type. With components A, B, A,
      // the second A entry has wanted = 1: the first A is passed as n goes from 0 to 1, B does not
      // count, and the last A matches. A third A entry finds none and adds one.
      int wanted = seen[type]++;
      int n = 0;
      for (auto& c : object.components_)
        if (c->type_ == type && n++ == wanted) {
          component = c.get();
          break;
        }
    }
    if (!component) component = object.addComponent(*type);
    JsonReader reader(entry, ptr, ctx);
    reader.ignore("type");
    reader.ignore("comment");
    // Only behaviours have this flag, so on any other component the key is an error even when it
    // says true.
    if (auto enabled = entry.find("enabled"); enabled != entry.end()) {
      reader.ignore("enabled");
      if (!enabled->is_boolean()) {
        ctx.error(JsonPath(ptr, "enabled"), "expected true or false");
      } else if (component->isBehaviour()) {
        static_cast<Behaviour*>(component)->enabled_ = enabled->get<bool>();
      } else {
        ctx.error(JsonPath(ptr, "enabled"), typeName + " cannot be enabled or disabled");
      }
    }
    component->readFields(reader);
    reader.finish();
  }
}

// Builds one object and everything under it, without awakening anything. Null means that no object
// could be made: the description is not an object, or its template is unusable. Other mistakes are
// only collected in ctx and a partly read object comes back, so callers must look at the errors as
// well as the pointer. References still wait for the caller's resolveFixups.
GameObject* Scene::readObjectRecursive(const nlohmann::json& d, const JsonPath& pointer,
                                       GameObject* parent, SceneReadContext& ctx,
                                       std::vector<GameObject*>& created) {
  if (!d.is_object()) {
    ctx.error(pointer, "expected an object description, found " + jsonTypeName(d));
    return nullptr;
  }
  for (auto it = d.begin(); it != d.end(); ++it)
    if (!isObjectKey(it.key()))
      ctx.error(JsonPath(pointer, it.key()), "unknown key in an object description");

  GameObject* object = nullptr;
  const auto templateIt = d.find("template");
  const auto nameIt = d.find("name");
  const bool fromTemplate = templateIt != d.end();
  // A template's root is written to JSON and read back as a new object; the keys of this
  // description are then applied on top of it further down.
  if (fromTemplate) {
    const JsonPath templatePtr(pointer, "template");
    if (!templateIt->is_string()) {
      ctx.error(templatePtr, "expected a template name");
      return nullptr;
    }
    if (!assets_) {
      ctx.error(templatePtr, "templates cannot be used here");
      return nullptr;
    }
    auto t = assets_->load<ObjectTemplate>(templateIt->get_ref<const std::string&>());
    if (!t) {
      ctx.assetError(templatePtr, t.message());
      return nullptr;
    }
    const GameObject& source = t.value()->root();
    WriteContext wc;
    wc.allowExternalHandles = true;
    wc.exactRotations = true;
    wc.omitDefaultPose = true;
    int next = 1;
    // Numbers the whole tree before any of it is written, because writeObject looks the ids up in
    // wc.
    assignIds(source, wc, next);
    nlohmann::json copy = writeObject(source, wc);
    // The copy has its own ids starting at 1, which would clash with the ids of the surrounding
    // document, so it is read with a context of its own.
    SceneReadContext inner;
    inner.file = ctx.file;
    inner.copyOf = ctx.copyOf;
    inner.assets = assets_;
    // The record of failed assets is lent to the inner read and moved back below. That has to
    // happen before the early return, or the outer context would lose it.
    inner.failedAssets = std::move(ctx.failedAssets);
    object = readObjectRecursive(copy, templatePtr, parent, inner, created);
    // Settles the template's own references against its own ids, before the overrides of this
    // description are read.
    inner.resolveFixups();
    ctx.failedAssets = std::move(inner.failedAssets);
    for (auto& e : inner.errors) ctx.errors.push_back(e);
    if (!object) return nullptr;
  } else {
    std::string name = "GameObject";
    if (nameIt != d.end()) {
      if (nameIt->is_string())
        name = nameIt->get_ref<const std::string&>();
      else
        ctx.error(JsonPath(pointer, "name"), "expected a string, found " + jsonTypeName(*nameIt));
    }
    object = &makeObject(std::move(name), parent);
    created.push_back(object);
  }

  if (fromTemplate && nameIt != d.end() && nameIt->is_string())
    object->name_ = nameIt->get_ref<const std::string&>();
  // The id belongs to the surrounding document and goes into ctx. For a template copy it names the
  // root of the copy only.
  if (auto idIt = d.find("id"); idIt != d.end()) {
    if (!idIt->is_number_integer()) {
      ctx.error(JsonPath(pointer, "id"), "expected a whole number");
    } else {
      int id = idIt->get<int>();
      if (!ctx.addObjectId(id, object))
        ctx.error(JsonPath(pointer, "id"), "the id " + std::to_string(id) + " is used twice");
    }
  }
  // The locals start from the object's present values, so a key that is absent keeps what the
  // template or the new object had.
  JsonReader fields(d, pointer, ctx);
  std::string tag = object->tag_;
  bool active = object->activeSelf_;
  Vec3 position = object->transform_.localPosition_;
  Quat rotation = object->transform_.localRotation_;
  Vec3 scale = object->transform_.localScale_;
  fields("tag", tag)("active", active)("position", position)("rotation", rotation)("scale", scale);
  object->tag_ = tag;
  object->transform_.localPosition_ = position;
  object->transform_.localRotation_ = rotation;
  object->transform_.localScale_ = scale;
  // The pose fields were written directly, past the setters, so the version and the cached world
  // pose must be brought up to date here, once for all three.
  object->transform_.touch();
  if (object->activeSelf_ != active) {
    object->activeSelf_ = active;
    object->refreshActiveInHierarchy();
  }

  if (auto comps = d.find("components"); comps != d.end())
    readComponents(*object, *comps, JsonPath(pointer, "components"), ctx, fromTemplate);
  // Children listed next to a template are new objects added to those the template brought; they
  // are not matched with them.
  if (auto childrenIt = d.find("children"); childrenIt != d.end()) {
    const auto& children = *childrenIt;
    const JsonPath childrenPtr(pointer, "children");
    if (!children.is_array()) {
      ctx.error(childrenPtr, "expected an array, found " + jsonTypeName(children));
    } else if (!children.empty() && depthOf(*object) >= kMaxObjectDepth) {
      // Depth is counted from the top of the scene, so a description read under a deep parent
      // reaches the limit sooner. An empty list passes at any depth.
      ctx.error(childrenPtr, "objects nest deeper than " + std::to_string(kMaxObjectDepth) +
                                 " levels (counting the objects this one is placed under)");
    } else {
      for (size_t i = 0; i < children.size(); ++i)
        readObjectRecursive(children[i], JsonPath(childrenPtr, i), object, ctx, created);
    }
  }
  return object;
}

// All or nothing: a single error, even an unknown top-level key, discards every object read here
// and returns the collected messages.
Status Scene::loadObjects(const nlohmann::json& document, const std::string& fileLabel) {
  SceneReadContext ctx;
  ctx.file = fileLabel;
  ctx.assets = assets_;
  if (!document.is_object() || !document.contains("objects")) {
    return Status::error(fileLabel + ": /: expected {\"objects\": [...]}");
  }
  for (auto it = document.begin(); it != document.end(); ++it)
    if (it.key() != "objects" && it.key() != "comment")
      ctx.error("/" + it.key(), "unknown key (expected \"objects\")");
  const auto& list = document["objects"];
  std::vector<GameObject*> created;
  std::vector<GameObject*> tops;
  // Raised until the references are resolved. There must be no return before the matching
  // decrement.
  ++reading_;
  if (!list.is_array()) {
    ctx.error("/objects", "expected an array, found " + jsonTypeName(list));
  } else {
    const JsonPath root;
    const JsonPath objects(root, "objects");
    for (size_t i = 0; i < list.size(); ++i)
      if (GameObject* o = readObjectRecursive(list[i], JsonPath(objects, i), nullptr, ctx, created))
        tops.push_back(o);
  }
  // An object may refer to one that comes later in the list, so references are resolved only after
  // all have been read.
  ctx.resolveFixups();
  --reading_;
  if (!ctx.ok()) {
    for (GameObject* o : tops) {
      markDestroyed(*o);
      bool wasPlaying = playing_;
      playing_ = false;  // nothing was awakened: no callbacks
      destroyNow(*o);
      playing_ = wasPlaying;
    }
    return Status::error(ctx.message());
  }
  // Awakening waits until every object exists and its references are set, so a callback on the
  // first object can already use the last.
  for (GameObject* o : tops)
    if (o->activeSelf_) awaken(*o);
  return Status::ok();
}

// Reads one description under an optional parent, with `pointer` as the start of the paths in
// error messages. As in loadObjects, any error discards the result.
Result<GameObject*> Scene::readObject(const nlohmann::json& description,
                                      const std::string& fileLabel, const std::string& pointer,
                                      GameObject* parent) {
  SceneReadContext ctx;
  ctx.file = fileLabel;
  ctx.assets = assets_;
  std::vector<GameObject*> created;
  ++reading_;
  bool wasActive = parent ? parent->activeInHierarchy() : true;
  (void)wasActive;
  GameObject* object = readObjectRecursive(description, JsonPath(pointer), parent, ctx, created);
  ctx.resolveFixups();
  --reading_;
  if (!ctx.ok() || !object) {
    if (object) {
      markDestroyed(*object);
      bool wasPlaying = playing_;
      playing_ = false;
      destroyNow(*object);
      playing_ = wasPlaying;
    }
    return Result<GameObject*>::failure(ctx.ok() ? fileLabel + ": nothing was read" : ctx.message());
  }
  // Tests the whole chain, not just the object's own flag, since the parent may be inactive.
  if (object->activeInHierarchy()) awaken(*object);
  return object;
}

// ---- Writing -----------------------------------------------------------------------------

void Scene::assignIds(const GameObject& object, WriteContext& context, int& next) const {
  // Parents come before children: a root with children A and B, where A has a child C, gives root
  // 1, A 2, C 3, B 4. `next` is shared through the recursion and between roots, so no number
  // repeats.
  context.addLocal(object.handle(), next++);
  for (size_t i = 0; i < object.transform_.childCount(); ++i)
    if (const Transform* t = object.transform_.child(i)) assignIds(t->gameObject(), context, next);
}

// Writes the keys that readObjectRecursive reads, leaving out most values that equal the defaults.
// Components and children already marked for destruction are left out, so the ids written may have
// gaps.
nlohmann::json Scene::writeObject(const GameObject& object, WriteContext& context) const {
  nlohmann::json o = nlohmann::json::object();
  if (int id = context.localId(object.handle()); id >= 0) o["id"] = id;
  o["name"] = object.name_;
  if (object.tag_ != "Untagged") o["tag"] = object.tag_;
  if (!object.activeSelf_) o["active"] = false;
  JsonWriter w(o, context);
  const Transform& t = object.transform_;
  if (!context.omitDefaultPose || !sameBits(t.localPosition_, Vec3{}))
    w("position", t.localPosition_);
  // With omitDefaultPose the rotation is dropped only if its bits are those of a default Quat.
  // Otherwise exactRotations forces it out, and without that it is dropped when it equals the
  // identity.
  if (context.omitDefaultPose ? !sameBits(t.localRotation_, Quat{})
                              : context.exactRotations || !(t.localRotation_ == Quat::identity()))
    w("rotation", t.localRotation_);
  if (!(t.localScale_ == Vec3::one())) w("scale", t.localScale_);
  nlohmann::json comps = nlohmann::json::array();
  for (const auto& c : object.components_) {
    if (!c->type_ || c->destroyRequested_) continue;
    nlohmann::json e = nlohmann::json::object();
    e["type"] = c->type_->name;
    if (c->isBehaviour() && !static_cast<const Behaviour&>(*c).enabled_) e["enabled"] = false;
    JsonWriter cw(e, context);
    c->writeFields(cw);
    comps.push_back(std::move(e));
  }
  if (!comps.empty()) o["components"] = std::move(comps);
  nlohmann::json children = nlohmann::json::array();
  for (size_t i = 0; i < t.childCount(); ++i)
    if (const Transform* ct = t.child(i); ct && !ct->gameObject().destroyRequested_)
      children.push_back(writeObject(ct->gameObject(), context));
  if (!children.empty()) o["children"] = std::move(children);
  return o;
}

// All roots are numbered before the first is written, so ids are unique across the document: roots
// of 3 and 2 objects get 1 to 3 and 4 to 5.
nlohmann::json Scene::writeDocument() const {
  WriteContext context;
  int next = 1;
  auto tops = roots();
  for (GameObject* r : tops) assignIds(*r, context, next);
  nlohmann::json list = nlohmann::json::array();
  for (GameObject* r : tops)
    if (!r->destroyRequested_) list.push_back(writeObject(*r, context));
  return nlohmann::json{{"objects", std::move(list)}};
}

// ---- Copies ------------------------------------------------------------------------------

GameObject& Scene::cloneFromJson(const nlohmann::json& description, GameObject* parent,
                                 const std::string& sourceName, size_t objectCount) {
  // The copy is returned unawakened; the instantiate overloads do that once they have finished
  // with it.
  SceneReadContext ctx;
  ctx.copyOf = &sourceName;
  ctx.assets = assets_;
  ctx.objectsById.reserve(objectCount);
  std::vector<GameObject*> created;
  created.reserve(objectCount);
  ++reading_;
  GameObject* object = readObjectRecursive(description, JsonPath(), parent, ctx, created);
  ctx.resolveFixups();
  --reading_;
  // Errors do not fail a copy: they are logged and the object is returned as far as it was read.
  // Only getting no object at all trips the assert.
  for (const auto& e : ctx.errors) Log::error("scene", "while copying: " + e);
  RACER_ASSERT(object != nullptr);
  return *object;
}

GameObject& Scene::instantiate(const GameObject& source, GameObject* parent) {
  WriteContext wc;
  wc.allowExternalHandles = true;
  wc.exactRotations = true;
  wc.omitDefaultPose = true;
  wc.localIds.reserve(8);  // room for a small tree at once
  int next = 1;
  assignIds(source, wc, next);
  // The source's own scene does the writing, as it may differ from the scene that receives the
  // copy.
  nlohmann::json copy = source.scene().writeObject(source, wc);
  // cloneFromJson raises the same counter again; being a count and not a flag, it nests.
  ++reading_;
  GameObject& object = cloneFromJson(copy, parent, source.name(), wc.localIds.size());
  --reading_;
  if (object.activeInHierarchy()) awaken(object);
  return object;
}

// The pose is in world space, also under a parent, and replaces the root's copied one. It is set
// before awakening, so callbacks that run then see the final place.
GameObject& Scene::instantiate(const GameObject& source, const Vec3& position, const Quat& rotation,
                               GameObject* parent) {
  WriteContext wc;
  wc.allowExternalHandles = true;
  wc.exactRotations = true;
  wc.omitDefaultPose = true;
  wc.localIds.reserve(8);  // room for a small tree at once
  int next = 1;
  assignIds(source, wc, next);
  nlohmann::json copy = source.scene().writeObject(source, wc);
  ++reading_;
  GameObject& object = cloneFromJson(copy, parent, source.name(), wc.localIds.size());
  object.transform().setPositionAndRotation(position, rotation);
  --reading_;
  if (object.activeInHierarchy()) awaken(object);
  return object;
}

// A template's root takes the same path as an object in a scene.
GameObject& Scene::instantiate(const ObjectTemplate& tmpl, GameObject* parent) {
  return instantiate(tmpl.root(), parent);
}

GameObject& Scene::instantiate(const ObjectTemplate& tmpl, const Vec3& position,
                               const Quat& rotation, GameObject* parent) {
  return instantiate(tmpl.root(), position, rotation, parent);
}

}  // namespace racer
