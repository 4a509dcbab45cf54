#pragma once
// SettingsMenu: the settings window. A toggle switches all sound on or
// off (off pauses the audio globally, across scenes) and two buttons step the
// graphics quality level, whose name shows after qualityTextPrefix. Both
// settings live in the store ("Audio" "ON"/"OFF", "Quality" level index) and
// are applied when the window is first shown.
//
// Scene and template files name this type "Vek_SettingsManager" (docs/type-names.md).
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Text;
class Toggle;

class SettingsMenu : public Behaviour {
 public:
  Ref<Toggle> audioToggle;        ///< on = sound on
  Ref<Text> qualityText;          ///< shows the current quality level's name
  std::string qualityTextPrefix;  ///< put directly before the level's name

  template <class V>
  void reflect(V& v) {
    v("audioToggle", audioToggle)("qualityText", qualityText)("qualityTextPrefix",
                                                              qualityTextPrefix);
  }
  RACER_REFLECT()

  void onStart() override;

  /// Applies the toggle to the global audio pause and stores it.
  void updateAudio();
  /// One quality level up (none above the highest), shown and stored.
  void qualityUp();
  /// One quality level down (none below 0), shown and stored.
  void qualityDown();

 private:
  void refreshLabel();
};

}  // namespace racer
