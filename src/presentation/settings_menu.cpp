#include "presentation/settings_menu.h"

#include "data/saved_keys.h"
#include "platform/audio/audio_system.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/scene/reflect.h"
#include "platform/services/quality_settings.h"
#include "platform/store/progress_store.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace racer {

RACER_REFLECT_IMPL(SettingsMenu)

namespace {

QualitySettings& quality() {
  return require(engine().findModule<QualitySettings>(), "the quality settings");
}

}  // namespace

void SettingsMenu::onStart() {
  ProgressStore& store = engine().store();
  Toggle& toggle = require(audioToggle.get(), "audioToggle");
  // Any other stored text ("off", say) leaves the toggle as authored; updateAudio then stores
  // that state.
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff)
    toggle.setIsOnWithoutNotify(false);
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOn)
    toggle.setIsOnWithoutNotify(true);
  quality().setLevel(store.getInt(keys::kQuality, 0), /*applyExpensiveChanges=*/true);
  refreshLabel();
  updateAudio();
}

void SettingsMenu::updateAudio() {
  const bool on = require(audioToggle.get(), "audioToggle").isOn();
  AudioSystem::setPaused(!on);
  engine().store().setString(keys::kAudio, on ? keys::kAudioOn : keys::kAudioOff);
}

void SettingsMenu::qualityUp() {
  quality().increaseLevel(/*applyExpensiveChanges=*/false);
  refreshLabel();
  engine().store().setInt(keys::kQuality, quality().currentLevel());
}

void SettingsMenu::qualityDown() {
  quality().decreaseLevel(/*applyExpensiveChanges=*/false);
  refreshLabel();
  engine().store().setInt(keys::kQuality, quality().currentLevel());
}

void SettingsMenu::refreshLabel() {
  require(qualityText.get(), "qualityText").text = qualityTextPrefix + quality().currentName();
}

}  // namespace racer
