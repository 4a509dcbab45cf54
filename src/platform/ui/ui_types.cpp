/*
 * Puts the UI component types into a TypeRegistry under text names, which need not match the C++
 * ones: UiImage goes in as "Image".
 */
#include "platform/ui/ui_types.h"

#include "platform/scene/type_registry.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/event_trigger.h"
#include "platform/ui/ui_image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace racer {

void registerUiTypes(TypeRegistry& r) {
  r.add<RectTransform>("RectTransform");
  r.add<Canvas>("Canvas");
  r.add<Text>("Text");
  r.add<UiImage>("Image");
  r.add<Button>("Button");
  // SetIsOn reaches setIsOn, while SetValue below reaches changeValue.
  r.add<Toggle>("Toggle").method("SetIsOn", &Toggle::setIsOn);
  r.add<Slider>("Slider").method("SetValue", &Slider::changeValue);
  r.add<EventTrigger>("EventTrigger");
}

}  // namespace racer
