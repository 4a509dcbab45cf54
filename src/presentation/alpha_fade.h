#pragma once
// AlphaFade: fades a UI image in each time its object becomes active. The image's alpha
// starts again from 0.001 and grows by `fillRate` thousandths every frame (a per-frame
// step, not per second, with no upper clamp: values above 1 draw as opaque; a negative
// rate fades out). With `skipFirst` the first activation leaves the image as authored.
// Without an image it logs one warning and does nothing.
#include "platform/math/color.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class UiImage;

class AlphaFade : public Behaviour {
 public:
  Ref<UiImage> alphaImage;  ///< the image faded in
  int32_t fillRate = 20;    ///< alpha added per frame (thousandths)
  bool skipFirst = false;   ///< leave the first activation alone (consumed once)

  /// Starts the fade again from alpha 0.001 (colour kept).
  void startFade();

  void onEnable() override;
  void onUpdate() override;

  template <class V>
  void reflect(V& v) {
    v("alphaImage", alphaImage)("fillRate", fillRate)("skipFirst", skipFirst);
  }
  RACER_REFLECT()

 private:
  UiImage* image();
  Color tempColor_;
  bool warned_ = false;
};

}  // namespace racer
