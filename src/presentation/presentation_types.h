#pragma once
// Registration of the presentation's component types (garage camera, settings
// window, self-removing sounds) and their operations.
namespace racer {
class TypeRegistry;
/// Registers OrbitCamera, SettingsMenu, DestroyAfterSound and the widget views
/// SliderFill and ToggleMark.
void registerPresentationTypes(TypeRegistry& registry);
}  // namespace racer
