#pragma once
// The behaviour of the UI sample scene ("UiSample"): a button whose clicks are
// counted on a label.
#include <string>

#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"
#include "platform/ui/text.h"

namespace racer {

/// Shows "<prefix><count>" on `label`; the button's onClick calls "Add".
class UiSampleCounter : public Behaviour {
 public:
  Ref<Text> label;
  std::string prefix = "Clicks: ";
  int count = 0;         ///< clicks so far
  std::string storeKey;  ///< when set, the count is also saved under this key

  template <class V>
  void reflect(V& v) {
    v("label", label)("prefix", prefix)("count", count)("storeKey", storeKey);
  }
  RACER_REFLECT()

  void onStart() override { show(); }
  void Add() { AddAmount(1); }
  void AddAmount(int amount);

 private:
  void show();
};

void registerUiSampleTypes();

}  // namespace racer
