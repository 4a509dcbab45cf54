#pragma once
// Registration of the race's component types and their button operations.
namespace racer {
class TypeRegistry;
/// Registers RaceManager, CheckpointGate, GameModeSetup and OpponentAssist.
void registerRaceTypes(TypeRegistry& registry);
}  // namespace racer
