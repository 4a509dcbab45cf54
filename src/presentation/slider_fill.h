#pragma once
// SliderFill: shows a slider's value as the fill of an image (colour channels,
// upgrade bars). Runs after the frame's updates so handlers' changes show the
// same frame.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class Slider;
class UiImage;

class SliderFill : public Behaviour {
 public:
  Ref<Slider> slider;  ///< the slider shown
  Ref<UiImage> fill;   ///< drawn filled to the slider's fraction of its range

  template <class V>
  void reflect(V& v) {
    v("slider", slider)("fill", fill);
  }
  RACER_REFLECT()

  void onLateUpdate() override;
};

}  // namespace racer
