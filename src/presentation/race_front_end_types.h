#pragma once
// The race front end's component types: the race camera, its mount, the on-screen
// driving controls and the minimap.
namespace racer {
class TypeRegistry;
void registerRaceFrontEndTypes(TypeRegistry& registry);
}  // namespace racer
