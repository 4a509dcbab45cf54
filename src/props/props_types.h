#pragma once
// Registers the scene props and viewers (src/props/) with the type registry.
namespace racer {

class TypeRegistry;
void registerPropsTypes(TypeRegistry& registry);

}  // namespace racer
