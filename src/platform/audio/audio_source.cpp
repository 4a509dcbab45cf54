/*
 * Holds the play state of one source: flags, position and a seek serial. advance() moves the
 * position as the AudioSystem builds each mix, while play() and setTime() raise the serial so that
 * a back end knows to seek. Becoming enabled may start playback; being disabled or destroyed stops
 * it.
 */
#include "platform/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"

namespace racer {

RACER_REFLECT_IMPL(AudioSource)

namespace {
AudioSystem* audioSystem() { return Engine::exists() ? engine().findModule<AudioSystem>() : nullptr; }
}  // namespace

void AudioSource::play() {
  if (!clip) {
    Log::debug("audio", "AudioSource on '" + gameObject().name() + "' has no clip to play");
    return;
  }
  // An armed position serves one start: setTime(3) on a stopped source makes this play() begin at
  // 3 s, and the one after it at 0.
  if (!startArmed_) time_ = 0.0;
  startArmed_ = false;
  playing_ = true;
  paused_ = false;
  hasLastPosition_ = false;
  ++seekSerial_;
}

void AudioSource::pause() {
  if (playing_) paused_ = true;
}

void AudioSource::unPause() {
  if (playing_) paused_ = false;
}

void AudioSource::stop() {
  playing_ = false;
  paused_ = false;
  startArmed_ = false;
  time_ = 0.0;
}

void AudioSource::setTime(float seconds) {
  const double length = clip ? clip->length() : 0.0;
  // Non-finite input becomes 0 first, because clamp would let NaN through. Without a clip the
  // range is 0..0.
  time_ = std::clamp(double(std::isfinite(seconds) ? seconds : 0.0f), 0.0, length);
  if (!isPlaying()) startArmed_ = true;
  ++seekSerial_;
}

void AudioSource::setClip(AudioClip* newClip) {
  stop();
  clip.set(newClip);
}

bool AudioSource::advance(double seconds) {
  if (!playing_ || paused_) return false;
  const double length = clip ? clip->length() : 0.0;
  if (length <= 0.0) {
    stop();
    return true;
  }
  time_ += seconds * effectivePitch();
  if (time_ < length) return false;
  if (loop) {
    // fmod also copes with a step longer than the clip: 2.5 s in a 1 s clip becomes 0.5 s.
    time_ = std::fmod(time_, length);
    return false;
  }
  stop();
  return true;
}

void AudioSource::onCreate() {
  if (AudioSystem* a = audioSystem()) a->addSource(*this);
}

void AudioSource::onEnable() {
  if (playOnAwake) play();
}

void AudioSource::onDisable() { stop(); }

void AudioSource::onDestroy() {
  stop();
  if (AudioSystem* a = audioSystem()) a->removeSource(*this);
}

}  // namespace racer
