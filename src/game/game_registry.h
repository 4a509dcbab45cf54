#pragma once
// Registration of the game's component and data asset types.
namespace racer {
/// Registers every game type with the engine's registries (idempotent). Call before
/// loading any scene.
void registerGameTypes();
}  // namespace racer
