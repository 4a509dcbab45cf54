/*
 * Adds each listener to the engine's AudioSystem on creation, takes it out on destruction, and
 * forwards the pause helpers.
 */
#include "platform/audio/audio_listener.h"

#include "platform/audio/audio_system.h"
#include "platform/engine/engine.h"

namespace racer {

namespace {
// Null when there is no engine or no audio module; registration is then skipped.
AudioSystem* audioSystem() { return Engine::exists() ? engine().findModule<AudioSystem>() : nullptr; }
}  // namespace

void AudioListener::setPause(bool paused) { AudioSystem::setPaused(paused); }
bool AudioListener::pause() { return AudioSystem::paused(); }

void AudioListener::onCreate() {
  if (AudioSystem* a = audioSystem()) a->addListener(*this);
}

void AudioListener::onDestroy() {
  if (AudioSystem* a = audioSystem()) a->removeListener(*this);
}

}  // namespace racer
