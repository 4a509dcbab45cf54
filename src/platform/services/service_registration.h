#pragma once
// Hooks the engine services (quality levels) into standard_modules.cpp.
namespace racer {
class Engine;
/// QualitySettings from assets/settings/quality.json.
void installServiceModules(Engine& engine);
}  // namespace racer
