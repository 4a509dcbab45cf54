#pragma once
// DestroyAfterSound: removes a one-shot sound object once its sound has ended. The
// creator adds an AudioSource, gives it its clip and starts it, then adds this
// behaviour (the garage's menu sounds are made this way).
//
// Scene and template files name this type "DestroyAudio" (docs/type-names.md).
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioSource;

class DestroyAfterSound : public Behaviour {
 public:
  template <class V>
  void reflect(V&) {}
  RACER_REFLECT()

  void onCreate() override;
  void onUpdate() override;

 private:
  Ref<AudioSource> audio_;  ///< the sound on the same object
};

}  // namespace racer
