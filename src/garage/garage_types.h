#pragma once
// Registration of the garage's component types and their handlers.
namespace racer {
class TypeRegistry;
/// Registers GarageManager with every public handler.
void registerGarageTypes(TypeRegistry& registry);
}  // namespace racer
