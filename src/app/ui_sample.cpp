#include "app/ui_sample.h"

#include "platform/engine/engine.h"
#include "platform/scene/reflect.h"

namespace racer {

void UiSampleCounter::AddAmount(int amount) {
  count += amount;
  if (!storeKey.empty()) engine().store().setInt(storeKey, count);
  show();
}

void UiSampleCounter::show() { label->text = prefix + std::to_string(count); }

RACER_REFLECT_IMPL(UiSampleCounter)

void registerUiSampleTypes() {
  auto& r = TypeRegistry::instance();
  if (r.find("UiSampleCounter")) return;
  r.add<UiSampleCounter>("UiSampleCounter")
      .method("Add", &UiSampleCounter::Add)
      .method("AddAmount", &UiSampleCounter::AddAmount);
}

}  // namespace racer
