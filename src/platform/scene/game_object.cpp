#include "platform/scene/game_object.h"

#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
  for (const GameObject* o = this; o; o = o->transform_.parentObject())
    if (!o->activeSelf_) return false;
  return true;
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  bool was = activeInHierarchy();
  activeSelf_ = active;
  scene_->onActiveChanged(*this, was);
}

Component* GameObject::addComponent(const TypeInfo& type) {
  auto owned = type.create();
  Component* raw = owned.get();
  attachComponent(std::move(owned));
  return raw;
}

void GameObject::attachComponent(std::unique_ptr<Component> component) {
  Component& c = *component;
  c.gameObject_ = this;
  if (!c.type_) c.type_ = TypeRegistry::instance().findByTypeId(typeid(c));
  components_.push_back(std::move(component));
  scene_->onComponentAttached(*this, c);
}

GameObject* GameObject::findDescendant(std::string_view name) const {
  for (size_t i = 0; i < transform_.childCount(); ++i) {
    GameObject& child = transform_.child(i)->gameObject();
    if (child.name() == name) return &child;
    if (GameObject* deeper = child.findDescendant(name)) return deeper;
  }
  return nullptr;
}

}  // namespace racer
