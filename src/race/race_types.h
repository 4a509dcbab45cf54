#pragma once
// Registration of the race's component types and their button operations.
namespace racer {
class TypeRegistry;
/// Registers Vek_SceneManager, Vek_Waypoint, Vek_LevelManager and Vek_AIHelper.
void registerRaceTypes(TypeRegistry& registry);
}  // namespace racer
