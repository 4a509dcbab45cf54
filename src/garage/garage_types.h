#pragma once
// Registration of the garage's component types and their handlers.
namespace racer {
class TypeRegistry;
/// Registers Vek_GarageManager with every public handler.
void registerGarageTypes(TypeRegistry& registry);
}  // namespace racer
