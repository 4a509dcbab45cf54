#pragma once
// The registry of component types: for each, its name as written in scene
// files, a factory, and the operations that buttons, delayed calls and
// automation scripts may call by name.
//
// Types are registered explicitly (no static registrars): the engine's in
// registerPlatformTypes() (platform/startup/), the game's in registerGameTypes().
//
// A type's registered name is the one files hold: scene files are read with it and written
// back with it. A type may also answer to aliases (alias()), which are accepted wherever a
// file names a type; a file written back uses the registered name again.
#include <functional>
#include <typeinfo>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/scene/behaviour.h"
#include "platform/scene/component.h"

namespace racer {

/// Argument of an operation called by name: none, or one value authored with the binding.
using MethodArg = std::variant<std::monostate, int, float, bool, std::string>;

struct MethodInfo {
  std::string name;
  /// Which argument the operation takes (index into MethodArg's alternatives; 0 = none).
  size_t argKind = 0;
  std::function<void(Component&, const MethodArg&)> call;
};

/// Which moments a behaviour type overrides (so the loop calls only those).
enum HookBits : uint32_t {
  kHookFixedUpdate = 1u << 0,
  kHookUpdate = 1u << 1,
  kHookLateUpdate = 1u << 2,
  kHookGui = 1u << 3,
  kHookAnimatorIk = 1u << 4,
};

struct TypeInfo {
  std::string name;
  const std::type_info* cppType = nullptr;  ///< what the factory makes
  uint32_t hooks = 0;
  std::function<std::unique_ptr<Component>()> create;
  std::vector<MethodInfo> methods;
  /// Which C++ types components of this type can be looked up as (getComponent<T>).
  mutable TypeCastCache casts;

  const MethodInfo* findMethod(std::string_view methodName) const;
};

class TypeRegistry;

template <class T>
class TypeBuilder {
 public:
  TypeBuilder(TypeInfo& info, TypeRegistry& registry) : info_(info), registry_(registry) {}
  /// Another name files may use for this type (read only: writing uses the registered name).
  TypeBuilder& alias(std::string name);
  TypeBuilder& method(std::string name, void (T::*fn)()) {
    info_.methods.push_back({std::move(name), 0, [fn](Component& c, const MethodArg&) {
                               (static_cast<T&>(c).*fn)();
                             }});
    return *this;
  }
  TypeBuilder& method(std::string name, void (T::*fn)(int)) {
    info_.methods.push_back({std::move(name), 1, [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(argAs<int>(a));
                             }});
    return *this;
  }
  TypeBuilder& method(std::string name, void (T::*fn)(float)) {
    info_.methods.push_back({std::move(name), 2, [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(argAs<float>(a));
                             }});
    return *this;
  }
  TypeBuilder& method(std::string name, void (T::*fn)(bool)) {
    info_.methods.push_back({std::move(name), 3, [fn](Component& c, const MethodArg& a) {
                               (static_cast<T&>(c).*fn)(argAs<bool>(a));
                             }});
    return *this;
  }

 private:
  template <class A>
  static A argAs(const MethodArg& a) {
    if (const A* v = std::get_if<A>(&a)) return *v;
    if (const int* i = std::get_if<int>(&a)) return static_cast<A>(*i);
    if (const float* f = std::get_if<float>(&a)) return static_cast<A>(*f);
    if (const bool* b = std::get_if<bool>(&a)) return static_cast<A>(*b);
    return A{};
  }
  TypeInfo& info_;
  TypeRegistry& registry_;
};

class TypeRegistry {
 public:
  static TypeRegistry& instance();

  /// Registers T under `name`; T must be default-constructible. Returns a builder for methods.
  template <class T>
  TypeBuilder<T> add(std::string name) {
    auto info = std::make_unique<TypeInfo>();
    info->name = std::move(name);
    info->cppType = &typeid(T);
    info->create = [] { return std::unique_ptr<Component>(std::make_unique<T>()); };
    info->hooks = hooksOf<T>();
    TypeInfo& ref = *info;
    byName_[ref.name] = std::move(info);
    byType_[&typeid(T)] = &ref;
    return TypeBuilder<T>(ref, *this);
  }
  /// Makes `alias` another name of the registered type `info` (asserts that it names no other).
  void addAlias(std::string alias, const TypeInfo& info);

  /// A type overrides a moment when the member named after it is not Behaviour's own.
  template <class T>
  static uint32_t hooksOf() {
    if constexpr (!std::is_base_of_v<Behaviour, T>) {
      return 0;
    } else {
      uint32_t h = 0;
      if (!std::is_same_v<decltype(&T::onFixedUpdate), void (Behaviour::*)()>) h |= kHookFixedUpdate;
      if (!std::is_same_v<decltype(&T::onUpdate), void (Behaviour::*)()>) h |= kHookUpdate;
      if (!std::is_same_v<decltype(&T::onLateUpdate), void (Behaviour::*)()>) h |= kHookLateUpdate;
      if (!std::is_same_v<decltype(&T::onGui), void (Behaviour::*)(GuiEvent&)>) h |= kHookGui;
      if (!std::is_same_v<decltype(&T::onAnimatorIk), void (Behaviour::*)(int)>) h |= kHookAnimatorIk;
      return h;
    }
  }

  /// The type registered under `name` or answering to it as an alias, or null.
  const TypeInfo* find(std::string_view name) const;
  template <class T>
  const TypeInfo* find() const {
    auto it = byType_.find(&typeid(T));
    return it == byType_.end() ? nullptr : it->second;
  }
  const TypeInfo* findByTypeId(const std::type_info& id) const {
    auto it = byType_.find(&id);
    return it == byType_.end() ? nullptr : it->second;
  }
  /// The registered names (aliases not included).
  std::vector<std::string> names() const;

  /// Calls a registered operation of `component` by name. Returns false (and logs) when the
  /// component's type has no such operation. Exceptions from the operation are caught and logged.
  bool call(Component& component, std::string_view method, const MethodArg& arg = {});

 private:
  std::map<std::string, std::unique_ptr<TypeInfo>, std::less<>> byName_;
  std::map<std::string, const TypeInfo*, std::less<>> aliases_;
  std::map<const std::type_info*, TypeInfo*> byType_;
};

template <class T>
TypeBuilder<T>& TypeBuilder<T>::alias(std::string name) {
  registry_.addAlias(std::move(name), info_);
  return *this;
}

}  // namespace racer
