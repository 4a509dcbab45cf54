/*
 * Restores the stored sound and quality settings at start and writes back each change. Both
 * quality steps change the level, refresh the label and store the result; sound goes from the
 * toggle to the audio system and the store through updateAudio.
 */
#include "presentation/settings_menu.h"

#include "data/saved_keys.h"
#include "platform/audio/audio_system.h"
#include "platform/core/errors.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene_context.h"
#include "platform/services/quality_settings.h"
#include "platform/store/progress_store.h"
#include "platform/ui/text.h"
#include "platform/ui/toggle.h"

namespace racer {

RACER_REFLECT_IMPL(SettingsMenu)

namespace {

QualitySettings& quality(const Component& c) {
  return require(c.context().findModule<QualitySettings>(), "the quality settings");
}

}  // namespace

void SettingsMenu::onStart() {
  ProgressStore& store = context().store();
  Toggle& toggle = require(audioToggle.get(), "audioToggle");
  // Any other stored text ("off", say) leaves the toggle as authored; updateAudio then stores
  // that state.
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOff)
    toggle.setIsOnWithoutNotify(false);
  // A missing key reads as on, so a first run switches the toggle on whatever its authored state.
  if (store.getString(keys::kAudio, keys::kAudioOn) == keys::kAudioOn)
    toggle.setIsOnWithoutNotify(true);
  quality(*this).setLevel(store.getInt(keys::kQuality, 0), /*applyExpensiveChanges=*/true);
  refreshLabel();
  // The toggle was set without notifying, so the audio pause has to be brought in line here.
  updateAudio();
}

void SettingsMenu::updateAudio() {
  const bool on = require(audioToggle.get(), "audioToggle").isOn();
  AudioSystem::setPaused(!on);
  context().store().setString(keys::kAudio, on ? keys::kAudioOn : keys::kAudioOff);
}

void SettingsMenu::qualityUp() {
  quality(*this).increaseLevel(/*applyExpensiveChanges=*/false);
  refreshLabel();
  // Stores the level read back after the step, so the saved value matches the one in use even when
  // the step changed nothing.
  context().store().setInt(keys::kQuality, quality(*this).currentLevel());
}

void SettingsMenu::qualityDown() {
  quality(*this).decreaseLevel(/*applyExpensiveChanges=*/false);
  refreshLabel();
  context().store().setInt(keys::kQuality, quality(*this).currentLevel());
}

void SettingsMenu::refreshLabel() {
  require(qualityText.get(), "qualityText").text = qualityTextPrefix + quality(*this).currentName();
}

}  // namespace racer
