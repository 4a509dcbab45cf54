/*
 * Finds component types and their operations by name and runs an operation on a given component.
 * TypeRegistry::call() goes from the component's TypeInfo through findMethod() to the stored
 * function, which converts the argument. One registry, built on first use, serves the whole
 * process.
 */
#include "platform/scene/type_registry.h"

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
  auto it = byName_.find(name);
  return it == byName_.end() ? nullptr : it->second.get();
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
  // True means the operation was found, not that it succeeded: a std::exception is logged and
  // still gives true, while other thrown types reach the caller.
  try {
    m->call(component, arg);
  } catch (const std::exception& e) {
    Log::error("scene", std::string(component.typeName()) + "." + std::string(method) + " on '" +
                            component.gameObject().name() + "' failed: " + e.what());
  }
  return true;
}

}  // namespace racer
