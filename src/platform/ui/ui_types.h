#pragma once
namespace racer {
class TypeRegistry;
/// Registers the UI component types (RectTransform, Canvas, Text, Image (UiImage), Slider, Toggle,
/// Button, EventTrigger) and their operations.
void registerUiTypes(TypeRegistry& registry);
}  // namespace racer
