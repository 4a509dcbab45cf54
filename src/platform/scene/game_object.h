#pragma once
// GameObject: a named node of a scene with a tag, an active flag, a transform
// and an ordered list of components. Objects are created and destroyed through
// their Scene (Scene::createObject, Scene::instantiate, Scene::destroy).
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/scene/component.h"
#include "platform/scene/object.h"
#include "platform/scene/ref.h"
#include "platform/scene/transform.h"

namespace racer {

class Component;
class Scene;
struct TypeInfo;

class GameObject : public Object {
 public:
  GameObject(Scene& scene, std::string name);
  ~GameObject() override;

  const std::string& name() const { return name_; }
  void setName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void setTag(std::string tag) { tag_ = std::move(tag); }
  bool compareTag(std::string_view tag) const { return tag_ == tag; }

  /// The object's own flag.
  bool activeSelf() const { return activeSelf_; }
  /// Active itself and every ancestor active (kept up to date by setActive and re-parenting).
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// Changes the own flag; components that become active or inactive get their callbacks.
  void setActive(bool active);

  Transform& transform() { return transform_; }
  const Transform& transform() const { return transform_; }
  Scene& scene() const { return *scene_; }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  /// The first component that is a T (not one whose destruction was requested), or null.
  template <class T>
  T* getComponent() const {
    if constexpr (std::is_base_of_v<Component, T>) {
      const size_t query = TypeCastCache::queryIndex<T>();
      for (const auto& c : components_)
        if (T* p = c->template as<T>(query); p && !c->destroyRequested()) return p;
    } else {
      for (const auto& c : components_)
        if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroyRequested()) return p;
    }
    return nullptr;
  }
  template <class T>
  std::vector<T*> getComponents() const {
    std::vector<T*> out;
    appendComponents(out);
    return out;
  }
  /// Adds every component that is a T to `out` (no allocation once `out` has room).
  template <class T>
  void appendComponents(std::vector<T*>& out) const {
    if constexpr (std::is_base_of_v<Component, T>) {
      const size_t query = TypeCastCache::queryIndex<T>();
      for (const auto& c : components_)
        if (T* p = c->template as<T>(query); p && !c->destroyRequested()) out.push_back(p);
    } else {
      for (const auto& c : components_)
        if (auto* p = dynamic_cast<T*>(c.get()); p && !c->destroyRequested()) out.push_back(p);
    }
  }
  /// Searches this object and then its descendants, depth first in child order.
  template <class T>
  T* getComponentInChildren(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;
  template <class T>
  void appendComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;
  /// Searches this object and then its ancestors.
  template <class T>
  T* getComponentInParent() const;

  /// Adds a component of a registered type; its creation callbacks run at once when the object
  /// is active in a playing scene.
  template <class T>
  T& addComponent() {
    auto owned = std::make_unique<T>();
    T& ref = *owned;
    attachComponent(std::move(owned));
    return ref;
  }
  Component* addComponent(const TypeInfo& type);
  /// Depth-first search below this object (not including it) for a descendant named `name`.
  GameObject* findDescendant(std::string_view name) const;

  Ref<GameObject> ref() const { return Ref<GameObject>(this); }

 private:
  friend class Scene;
  friend class Transform;
  void attachComponent(std::unique_ptr<Component> component);
  /// Recomputes activeInHierarchy() of this object and everything below it.
  void refreshActiveInHierarchy();

  Scene* scene_;
  size_t sceneIndex_ = 0;  // position in the scene's object storage
  std::string name_;
  std::string tag_ = "Untagged";
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;  // activeSelf_ and the parent's activeInHierarchy_
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
};

template <class T>
T* GameObject::getComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return nullptr;
  if (T* p = getComponent<T>()) return p;
  for (size_t i = 0; i < transform_.childCount(); ++i) {
    if (T* p = transform_.child(i)->gameObject().getComponentInChildren<T>(includeInactive))
      return p;
  }
  return nullptr;
}

template <class T>
std::vector<T*> GameObject::getComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  appendComponentsInChildren(out, includeInactive);
  return out;
}

template <class T>
void GameObject::appendComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy()) return;
  appendComponents(out);
  for (size_t i = 0; i < transform_.childCount(); ++i)
    transform_.child(i)->gameObject().appendComponentsInChildren(out, includeInactive);
}

template <class T>
T* GameObject::getComponentInParent() const {
  for (const GameObject* o = this; o; o = o->transform_.parentObject())
    if (T* p = o->getComponent<T>()) return p;
  return nullptr;
}

}  // namespace racer

namespace racer {
template <class T>
T* Component::getComponent() const {
  return gameObject().getComponent<T>();
}
}  // namespace racer
