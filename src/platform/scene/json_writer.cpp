/*
 * Writes references to game objects and components as JSON and keeps the sorted table of file ids
 * behind them. writeReference finds the owning object, then tries a file id, a raw handle and a
 * template path in that order. An object must go through addLocal before a reference to it is
 * written, or its reference falls through to a later form.
 */
#include "platform/scene/json_writer.h"

#include <algorithm>

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {
std::string pathInTemplate(const GameObject& object) {
  std::string path;
  // The topmost object's name is left out: Wheel under Body under Car gives "Body/Wheel", and Car
  // itself gives an empty path.
  for (const GameObject* o = &object; o->transform().parentObject(); o = o->transform().parentObject())
    path = o->name() + (path.empty() ? "" : "/" + path);
  return path;
}
}  // namespace

namespace {
bool handleLess(Handle a, Handle b) {
  return a.index != b.index ? a.index < b.index : a.generation < b.generation;
}
}  // namespace

void WriteContext::addLocal(Handle handle, int id) {
  auto at = localIds.end();
  // Handles arriving in ascending order are appended without a search; others are placed by binary
  // search, which keeps the order that localId relies on.
  if (!localIds.empty() && !handleLess(localIds.back().first, handle))
    at = std::lower_bound(localIds.begin(), localIds.end(), handle,
                          [](const auto& entry, Handle h) { return handleLess(entry.first, h); });
  if (at != localIds.end() && at->first == handle)
    at->second = id;
  else
    localIds.insert(at, {handle, id});
}

int WriteContext::localId(Handle handle) const {
  auto at =
      std::lower_bound(localIds.begin(), localIds.end(), handle,
                       [](const auto& entry, Handle h) { return handleLess(entry.first, h); });
  return at != localIds.end() && at->first == handle ? at->second : -1;
}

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
  if (context.allowExternalHandles) {
    // This is the target's own handle, so a component needs no index beside it.
    Handle h = target->handle();
    return {{"handle", {h.index, h.generation}}};
  }
  if (!owner->scene().isPlaying()) {
    nlohmann::json r = {{"template", owner->scene().name()}, {"path", pathInTemplate(*owner)}};
    if (componentIndex >= 0) r["component"] = componentIndex;
    return r;
  }
  return nullptr;
}

}  // namespace racer
