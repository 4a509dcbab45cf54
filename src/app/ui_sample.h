#pragma once
// The behaviour of the UI sample scene ("UiSample"): a button whose clicks are
// counted on a label.
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/text.h"

namespace racer {

/// Shows "<prefix><count>" on `label`; the button's onClick calls "Add", which also plays
/// `clickSound`. With `report` on, prints the label after each click and the sound's playing
/// state whenever it changes (what the headless sample run shows).
class UiSampleCounter : public Behaviour {
 public:
  Ref<Text> label;
  std::string prefix = "Clicks: ";
  int count = 0;         ///< clicks so far
  std::string storeKey;  ///< when set, the count is also saved under this key
  Ref<AudioSource> clickSound;  ///< played on every click (optional)
  bool report = false;          ///< print what happens to standard output

  template <class V>
  void reflect(V& v) {
    v("label", label)("prefix", prefix)("count", count)("storeKey", storeKey)("clickSound", clickSound)(
        "report", report);
  }
  RACER_REFLECT()

  void onStart() override { show(); }
  void onUpdate() override;
  void add() { addAmount(1); }
  void addAmount(int amount);

 private:
  void show();
  bool soundWasPlaying_ = false;
};

void registerUiSampleTypes();

}  // namespace racer
