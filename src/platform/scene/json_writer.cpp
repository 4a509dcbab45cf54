#include "platform/scene/json_writer.h"

#include "platform/scene/game_object.h"
#include "platform/scene/scene.h"

namespace racer {

namespace {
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
  if (auto it = context.localIds.find(owner->handle()); it != context.localIds.end()) {
    nlohmann::json r = {{"ref", it->second}};
    if (componentIndex >= 0) r["component"] = componentIndex;
    return r;
  }
  if (context.allowExternalHandles) {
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
