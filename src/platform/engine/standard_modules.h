#pragma once
namespace racer {
class Engine;
/// Adds the engine-wide services every run has (input, UI, audio, quality levels, ...).
/// Called by the Engine constructor; each service adds one line here.
void installStandardModules(Engine& engine);
}  // namespace racer
