/*
 * Keeps the cached active state of an object tree up to date and ties new components to their
 * object, their registered type and the scene. The scene is told last, once the object's own state
 * is complete.
 */
#include "platform/scene/game_object.h"

#include "platform/scene/component.h"
#include "platform/scene/scene.h"
#include "platform/scene/type_registry.h"

namespace racer {

GameObject::GameObject(Scene& scene, std::string name)
    : scene_(&scene), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::refreshActiveInHierarchy() {
  const GameObject* parent = transform_.parentObject();
  // This reads the parent's cached flag, so a parent has to be refreshed before its children, as
  // the recursion below does.
  const bool now = activeSelf_ && (!parent || parent->activeInHierarchy_);
  activeInHierarchy_ = now;
  for (size_t i = 0; i < transform_.childCount(); ++i)
    if (Transform* t = transform_.child(i)) t->gameObject().refreshActiveInHierarchy();
}

void GameObject::setActive(bool active) {
  if (activeSelf_ == active) return;
  // Taken before the refresh overwrites it. Under an inactive parent the state is false both
  // before and after.
  bool was = activeInHierarchy();
  activeSelf_ = active;
  refreshActiveInHierarchy();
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
  // The cache answers for the exact type only: a registered type's factory makes exactly it.
  c.casts_ = c.type_ && c.type_->cppType && *c.type_->cppType == typeid(c) ? &c.type_->casts : nullptr;
  // Owner, type and cache are set by now, so onAttached() can use them and find the component in
  // the list.
  components_.push_back(std::move(component));
  c.onAttached();
  scene_->onComponentAttached(*this, c);
}

GameObject* GameObject::findDescendant(std::string_view name) const {
  // A match deep below the first child wins over a direct second child.
  for (size_t i = 0; i < transform_.childCount(); ++i) {
    GameObject& child = transform_.child(i)->gameObject();
    if (child.name() == name) return &child;
    if (GameObject* deeper = child.findDescendant(name)) return deeper;
  }
  return nullptr;
}

}  // namespace racer
