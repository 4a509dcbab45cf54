#pragma once
// Component: a piece of data or behaviour attached to a GameObject. Plain
// components (colliders, audio sources, UI widgets) only hold state; behaviours
// (behaviour.h) also receive the frame callbacks.
#include <string_view>

#include "platform/scene/object.h"
#include "platform/scene/type_cast_cache.h"

namespace racer {

class GameObject;
class Transform;
class Scene;
class SceneContext;
struct TypeInfo;
class JsonReader;
class JsonWriter;

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  Scene& scene() const;
  /// What the component reaches of the program that runs its scene: the save store, the
  /// random source, scene changes, modules (same as scene().context(); asserts that there is one).
  SceneContext& context() const;
  /// The registered type of this component (set when it is attached).
  const TypeInfo* type() const { return type_; }
  std::string_view typeName() const;

  /// Same as gameObject().getComponent<T>() (defined in game_object.h).
  template <class T>
  T* getComponent() const;

  /// Reads and writes the authored fields. Components that have fields
  /// declare `template <class V> void reflect(V& v)` and RACER_REFLECT in their class.
  virtual void readFields(JsonReader& reader);
  virtual void writeFields(JsonWriter& writer) const;

  /// This component as a T, or null: dynamic_cast<T*>, answered from the type's cache
  /// (`query` is TypeCastCache::queryIndex<T>()).
  template <class T>
  T* as(size_t query) const {
    auto* self = const_cast<Component*>(this);
    if (!casts_) return dynamic_cast<T*>(self);  // a type that was never registered
    switch (casts_->answer(query)) {
      case TypeCastCache::kYes: return static_cast<T*>(self);
      case TypeCastCache::kNo: return nullptr;
      case TypeCastCache::kUnknown: break;
    }
    T* p = dynamic_cast<T*>(self);
    casts_->remember(query, p != nullptr);
    return p;
  }

  /// True for Behaviour and its subclasses.
  virtual bool isBehaviour() const { return false; }

  /// Called when the component is attached to its object, in any scene (playing or not,
  /// active or not), before any other callback. For bookkeeping such as per-scene lists.
  virtual void onAttached() {}
  /// Called once, when the component first exists in an active object of a playing scene.
  virtual void onCreate() {}
  /// Called when the component is destroyed (only if onCreate ran).
  virtual void onDestroy() {}
  /// Plain components hear about activation too (audio sources stop, colliders leave the world).
  virtual void onActivated() {}
  virtual void onDeactivated() {}

 private:
  friend class GameObject;
  friend class Scene;
  GameObject* gameObject_ = nullptr;
  const TypeInfo* type_ = nullptr;
  TypeCastCache* casts_ = nullptr;  // the cache of type_ (null while unregistered)
  bool created_ = false;
};

}  // namespace racer

/// Declares the field readers and writers of a component with a
/// `template <class V> void reflect(V& v)` member; the .cpp file adds
/// RACER_REFLECT_IMPL(Type) after including "platform/scene/reflect.h".
#define RACER_REFLECT()                                          \
  void readFields(::racer::JsonReader& reader) override;         \
  void writeFields(::racer::JsonWriter& writer) const override;
