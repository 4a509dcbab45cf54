/*
 * A click changes the count, stores it if a key is set, then refreshes the label and starts the
 * sound. The frame update separately watches that sound and reports when it starts or stops.
 */
#include "app/ui_sample.h"

#include <cstdio>

#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/scene/type_registry.h"
#include "platform/store/progress_store.h"
#include "platform/time/time.h"

namespace racer {

void UiSampleCounter::addAmount(int amount) {
  count += amount;
  if (!storeKey.empty()) context().store().setInt(storeKey, count);
  // Must precede the report below, which prints the label's text.
  show();
  if (AudioSource* sound = clickSound.get()) sound->play();
  if (report) std::printf("[%.2f s] label: %s\n", Time::timeAsDouble(), label->text.c_str());
}

void UiSampleCounter::onUpdate() {
  AudioSource* sound = clickSound.get();
  bool playing = sound && sound->isPlaying();
  if (report && playing != soundWasPlaying_) {
    std::printf("[%.2f s] click sound %s\n", Time::timeAsDouble(), playing ? "playing" : "stopped");
  }
  // Tracked even with report off, so switching it on later does not print a stale change.
  soundWasPlaying_ = playing;
}

void UiSampleCounter::show() { label->text = prefix + std::to_string(count); }

RACER_REFLECT_IMPL(UiSampleCounter)

void registerUiSampleTypes() {
  auto& r = TypeRegistry::instance();
  // A repeated call leaves the existing registration alone.
  if (r.find("UiSampleCounter")) return;
  r.add<UiSampleCounter>("UiSampleCounter")
      .method("Add", &UiSampleCounter::add)
      .method("AddAmount", &UiSampleCounter::addAmount);
}

}  // namespace racer
