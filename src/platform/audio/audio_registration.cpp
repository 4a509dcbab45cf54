/*
 * Makes the audio types known to the engine by registering the clip loader and the two components,
 * and adds an AudioSystem as an engine module.
 */
#include "platform/audio/audio_registration.h"

#include <memory>

#include "platform/assets/asset_database.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_listener.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"
#include "platform/scene/type_registry.h"

namespace racer {

void registerAudioTypes(TypeRegistry& r) {
  AssetDatabase::registerLoader<AudioClip>(&AudioClip::load);
  r.add<AudioSource>("AudioSource")
      .method("Play", &AudioSource::play)
      .method("Pause", &AudioSource::pause)
      .method("UnPause", &AudioSource::unPause)
      .method("Stop", &AudioSource::stop)
      .method("SetTime", &AudioSource::setTime);
  r.add<AudioListener>("AudioListener");
}

void installAudioModule(Engine& engine) {
  // A headless engine passes false here, so the AudioSystem constructor tries no device and takes
  // the SilentBackend.
  engine.addModule(std::make_unique<AudioSystem>(/*openDevice=*/!engine.headless()));
}

}  // namespace racer
