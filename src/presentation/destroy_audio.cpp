#include "presentation/destroy_audio.h"

#include "platform/audio/audio_source.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(DestroyAudio)

void DestroyAudio::onCreate() { audioRef = getComponent<AudioSource>(); }

void DestroyAudio::onUpdate() {
  // An object without a sound has nothing left to play either.
  const AudioSource* source = audioRef.get();
  if (!source || !source->isPlaying()) scene().destroy(gameObject());
}

}  // namespace racer
