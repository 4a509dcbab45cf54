/*
 * Expands the reflection macro for both drawing components and registers them under names without
 * the class prefix.
 */
#include "platform/ui_draw/ui_vector_graphic.h"

#include "platform/scene/reflect.h"
#include "platform/scene/type_registry.h"

namespace racer {

RACER_REFLECT_IMPL(UiVectorGraphic)
RACER_REFLECT_IMPL(UiSliderStyle)

void registerUiDrawTypes(TypeRegistry& r) {
  r.add<UiVectorGraphic>("VectorGraphic");
  r.add<UiSliderStyle>("SliderStyle");
}

}  // namespace racer
