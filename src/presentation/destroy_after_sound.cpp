#include "presentation/destroy_after_sound.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(DestroyAfterSound)

void DestroyAfterSound::onCreate() {
  audio_ = getComponent<AudioSource>();
}

void DestroyAfterSound::onUpdate() {
  // An object without a sound has nothing left to play either.
  const AudioSource* source = audio_.get();
  if (!source || !source->isPlaying()) scene().destroy(gameObject());
}

}  // namespace racer
