/*
 * Finds component types by the name a file uses and runs their named operations on live
 * components. find() is the common lookup: addAlias() uses it to check that a new name does not
 * already belong to another type. call() goes from the component to its TypeInfo, then to the
 * matching MethodInfo, and turns standard exceptions into log entries.
 */
#include "platform/scene/type_registry.h"

#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/scene/game_object.h"

namespace racer {

const MethodInfo* TypeInfo::findMethod(std::string_view methodName) const {
  for (const auto& m : methods)
    if (m.name == methodName) return &m;
  return nullptr;
}

TypeRegistry& TypeRegistry::instance() {
  static TypeRegistry registry;
  return registry;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
  if (auto it = byName_.find(name); it != byName_.end()) return it->second.get();
  // Registered names are tried first, so an alias can't hide one.
  auto alias = aliases_.find(name);
  return alias == aliases_.end() ? nullptr : alias->second;
}

void TypeRegistry::addAlias(std::string alias, const TypeInfo& info) {
  RACER_ASSERT(alias != info.name);
  const TypeInfo* existing = find(alias);
  // Adding the same alias to the same type again passes.
  RACER_ASSERT(existing == nullptr || existing == &info);
  aliases_[std::move(alias)] = &info;
}

std::vector<std::string> TypeRegistry::names() const {
  std::vector<std::string> out;
  for (const auto& [name, info] : byName_) out.push_back(name);
  return out;
}

bool TypeRegistry::call(Component& component, std::string_view method, const MethodArg& arg) {
  const TypeInfo* type = component.type();
  const MethodInfo* m = type ? type->findMethod(method) : nullptr;
  if (!m) {
    Log::error("scene", std::string(component.typeName()) + " on '" + component.gameObject().name() +
                            "' has no operation named '" + std::string(method) + "'");
    return false;
  }
  try {
    m->call(component, arg);
  } catch (const std::exception& e) {
    Log::error("scene", std::string(component.typeName()) + "." + std::string(method) + " on '" +
                            component.gameObject().name() + "' failed: " + e.what());
  }
  // True means the operation was found, even when it threw.
  return true;
}

}  // namespace racer
