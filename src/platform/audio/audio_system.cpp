/*
 * Keeps the model of what is heard and passes it to one back end. Sources and listeners register
 * here; each frame afterUpdate advances the playing sources, builds a mix of voices with their
 * gain, pitch and place relative to the listener, and submits it. In simulation-only runs the
 * sources advance but no mix is made. The lists hold plain pointers, so objects must be removed,
 * or the scene unloaded, before they die.
 */
#include "platform/audio/audio_system.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/audio/audio_listener.h"
#include "platform/audio/mixer_backend.h"
#include "platform/audio/openal_backend.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/bits.h"
#include "platform/core/log.h"
#include "platform/engine/engine.h"
#include "platform/scene/game_object.h"
#include "platform/time/time.h"

namespace racer {

namespace {

// Compares bits instead of values, so a cached result is reused only for identical input: 0.0 and
// -0.0 count as different, and a NaN matches the same NaN.
bool sameBits(float a, float b) {
  return bitCast<uint32_t>(a) == bitCast<uint32_t>(b);
}
bool sameBits(const Vec3& a, const Vec3& b) {
  return sameBits(a.x, b.x) && sameBits(a.y, b.y) && sameBits(a.z, b.z);
}

}  // namespace

AudioSystem::AudioSystem(bool openDevice, const char* deviceName) {
  if (openDevice) {
    auto device = OpenAlBackend::open(deviceName);
    if (device) {
      backend_ = std::move(device.value());
    } else {
      Log::info("audio", "no audio device (" + device.message() + "), playing silently");
    }
  }
  // From here on backend_ is set, with or without a device; afterUpdate and sceneUnloading use it
  // without a check.
  if (!backend_) backend_ = std::make_unique<SilentBackend>();
}

AudioSystem::~AudioSystem() {
  if (backend_) backend_->stopAll();
}

void AudioSystem::setPaused(bool paused) {
  if (!Engine::exists()) return;
  if (AudioSystem* a = engine().findModule<AudioSystem>()) a->paused_ = paused;
}

bool AudioSystem::paused() {
  if (!Engine::exists()) return false;
  AudioSystem* a = engine().findModule<AudioSystem>();
  return a && a->paused_;
}

// With several active listeners, the one registered first wins.
AudioListener* AudioSystem::listener() const {
  for (AudioListener* l : listeners_)
    if (l->gameObject().activeInHierarchy()) return l;
  return nullptr;
}

// Searches the last mix, so a source that began playing since then is not found. The pointer goes
// stale when the mix is rebuilt or a voice is removed.
const AudioVoice* AudioSystem::voiceOf(const AudioSource& source) const {
  for (const AudioVoice& v : mix_.voices)
    if (v.id == source.voiceId()) return &v;
  return nullptr;
}

// With a minimum of 1 and a maximum of 5, a distance of 2 gives 1 - 1/4 = 0.75 when Linear and 1/2
// = 0.5 when Logarithmic. At 5 and beyond, Linear gives 0 while Logarithmic stays at 0.2. The
// lower bound of 1e-3 keeps the division away from zero, and a distance that is not finite counts
// as the farthest.
float AudioSystem::distanceGain(AudioRolloff rolloff, float d, float minDistance,
                                float maxDistance) {
  const float lo = std::max(minDistance, 1e-3f);
  const float hi = std::max(maxDistance, lo);
  if (!std::isfinite(d)) d = hi;
  d = std::clamp(d, lo, hi);
  if (rolloff == AudioRolloff::Linear) {
    if (hi <= lo) return 1.0f;
    return 1.0f - (d - lo) / (hi - lo);
  }
  return lo / d;
}

// `toListener` points from the source to the listener. With a speed of sound of 340, a factor of 1
// and a listener at rest, a source approaching at 34 gives 340 / 306, about 1.11, before the final
// clamp.
float AudioSystem::dopplerPitch(const Vec3& toListener, const Vec3& sourceVelocity,
                                const Vec3& listenerVelocity, float level) const {
  const float factor = settings_.dopplerFactor * level;
  if (factor <= 0.0f || settings_.speedOfSound <= 0.0f) return 1.0f;
  const float distance = toListener.length();
  // At the same spot there is no direction to measure speed along, so the pitch is unchanged.
  if (distance < 1e-4f) return 1.0f;
  const Vec3 dir = toListener / distance;
  // Capping both speeds just below this limit keeps factor × speed under the speed of sound, so
  // the numerator and the divisor stay positive.
  const float limit = settings_.speedOfSound / factor;
  // Speeds along the source-to-listener line; positive = moving towards the listener (source)
  // or away from the source (listener), as in OpenAL.
  const float vs = std::min(Vec3::dot(sourceVelocity, dir), limit * 0.999f);
  const float vl = std::min(Vec3::dot(listenerVelocity, dir), limit * 0.999f);
  const float c = settings_.speedOfSound;
  const float shift = (c - factor * vl) / (c - factor * vs);
  return std::clamp(shift, settings_.minDopplerPitch, settings_.maxDopplerPitch);
}

void AudioSystem::setBackend(std::unique_ptr<AudioBackend> backend) {
  auto old = swapBackend(std::move(backend));
  if (old) old->stopAll();
}

// Returns the old back end without stopping it; that is left to the caller. Null installs silence,
// so backend_ does not become empty.
std::unique_ptr<AudioBackend> AudioSystem::swapBackend(std::unique_ptr<AudioBackend> backend) {
  if (!backend) backend = std::make_unique<SilentBackend>();
  std::swap(backend, backend_);
  return backend;
}

// Steps the whole engine, so game state moves on as well as sound. The length is rounded to whole
// frames: 1 second at 0.02 per frame makes 50 steps, fewer if the engine is asked to quit.
std::vector<float> AudioSystem::renderOffline(double seconds, int sampleRate) {
  auto mixer = std::make_unique<MixerBackend>(sampleRate);
  MixerBackend* raw = mixer.get();
  auto previous = swapBackend(std::move(mixer));
  previous->stopAll();
  Engine& e = engine();
  const double frame = e.config().frameTime > 0 ? e.config().frameTime : 0.02;
  const auto frames = uint64_t(std::llround(std::max(0.0, seconds) / frame));
  for (uint64_t i = 0; i < frames && !e.quitRequested(); ++i) e.step(frame);
  // The samples must be taken before the swap below, which destroys the mixer that `raw` points
  // to.
  std::vector<float> out = raw->takeSamples();
  swapBackend(std::move(previous));
  return out;
}

// Adding a source twice keeps its first id; a new id comes from a rising counter.
void AudioSystem::addSource(AudioSource& source) {
  if (std::find(sources_.begin(), sources_.end(), &source) != sources_.end()) return;
  source.voiceId_ = nextVoiceId_++;
  sources_.push_back(&source);
}

void AudioSystem::removeSource(AudioSource& source) {
  sources_.erase(std::remove(sources_.begin(), sources_.end(), &source), sources_.end());
  // The voice leaves the last mix too, so voiceOf no longer finds a removed source.
  std::erase_if(mix_.voices, [&](const AudioVoice& v) { return v.id == source.voiceId(); });
}

void AudioSystem::addListener(AudioListener& l) {
  if (std::find(listeners_.begin(), listeners_.end(), &l) == listeners_.end())
    listeners_.push_back(&l);
}

void AudioSystem::removeListener(AudioListener& l) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &l), listeners_.end());
}

void AudioSystem::afterUpdate(Engine& engine) {
  const double dt = paused_ ? 0.0 : double(Time::state().deltaTime);
  if (engine.simulationOnly()) {
    // Nobody listens: the play positions move on (game code may ask whether a sound is still
    // playing), but no mix is made and the back end gets nothing.
    mix_.voices.clear();
    for (size_t i = 0; i < sources_.size(); ++i)
      if (AudioSource& s = *sources_[i]; s.isPlaying() && s.isActiveAndEnabled()) s.advance(dt);
    return;
  }
  buildMix(dt, Time::state().unscaledDeltaTime);
  backend_->submit(mix_);
}

void AudioSystem::buildMix(double frameSeconds, double unscaledSeconds) {
  mix_.frameSeconds = frameSeconds;
  mix_.unscaledSeconds = unscaledSeconds;
  mix_.paused = paused_;
  mix_.timeRate = paused_ ? 0.0f : float(Time::timeScale());
  mix_.voices.clear();

  AudioListener* ears = listener();
  mix_.hasListener = ears != nullptr;
  Vec3 listenerVelocity;
  if (ears) {
    mix_.listenerPosition = ears->transform().position();
    mix_.listenerRotation = ears->transform().rotation();
    // Velocity needs an earlier position and a frame of non-zero length; otherwise it stays zero,
    // which also avoids dividing by zero while paused.
    if (hasLastListenerPosition_ && frameSeconds > 0)
      listenerVelocity = (mix_.listenerPosition - lastListenerPosition_) / float(frameSeconds);
    lastListenerPosition_ = mix_.listenerPosition;
    hasLastListenerPosition_ = true;
  } else {
    mix_.listenerPosition = Vec3::zero();
    mix_.listenerRotation = Quat::identity();
    // Forgetting the position keeps a listener that appears later from seeming to have raced there
    // in one frame.
    hasLastListenerPosition_ = false;
  }
  const Quat toListenerSpace = Quat::inverse(mix_.listenerRotation);
  const float master = std::clamp(settings_.masterVolume, 0.0f, 1.0f);

  bool anyPlaying = false;
  // Sources on one object (a car's engine layers) share a position, so what depends only on
  // the position and the velocity is worked out once for a run of them. The same bits in give
  // the same bits out, so the mix is exactly what working it out per source gives.
  struct Shared {
    bool valid = false;
    Vec3 worldPosition, listenerSpacePosition;
    float distance = 0.0f;
    // Has its own flag because the Doppler shift also depends on velocity and level, which can
    // differ between sources at one position.
    bool dopplerValid = false;
    Vec3 sourceVelocity;
    float dopplerLevel = 0.0f;
    float doppler = 1.0f;
  } shared;
  // Index: a source stopping at its end does not change the list, but be safe.
  for (size_t i = 0; i < sources_.size(); ++i) {
    AudioSource& s = *sources_[i];
    if (!s.isPlaying()) {
      // Not playing: advance() would do nothing; an active one forgets its last position.
      if (s.hasLastPosition_ && s.isActiveAndEnabled()) s.hasLastPosition_ = false;
      continue;
    }
    if (!s.isActiveAndEnabled()) continue;
    // Must run before the voice is filled in, which reports the position and seek serial as they
    // are after this frame.
    const bool ended = s.advance(frameSeconds);
    anyPlaying = true;
    AudioVoice& v = mix_.voices.emplace_back();
    v.id = s.voiceId();
    v.clip = s.clip.get();
    // A source that just ended has already been put back to 0, so the clip's length is reported as
    // its final position.
    v.time = ended && v.clip ? v.clip->length() : s.timeAsDouble();
    v.seekSerial = s.seekSerial();
    v.loop = s.loop;
    v.ending = ended;
    v.spatialBlend = std::clamp(s.spatialBlend, 0.0f, 1.0f);
    v.worldPosition = s.transform().position();
    if (!shared.valid || !sameBits(shared.worldPosition, v.worldPosition)) {
      shared.valid = true;
      shared.dopplerValid = false;
      shared.worldPosition = v.worldPosition;
      shared.listenerSpacePosition = toListenerSpace * (v.worldPosition - mix_.listenerPosition);
      shared.distance = shared.listenerSpacePosition.length();
    }
    v.listenerSpacePosition = shared.listenerSpacePosition;

    Vec3 sourceVelocity;
    if (s.hasLastPosition_ && frameSeconds > 0)
      sourceVelocity = (v.worldPosition - s.lastPosition_) / float(frameSeconds);
    s.lastPosition_ = v.worldPosition;
    // An ended source forgets its position, so playing it again elsewhere does not produce a false
    // velocity.
    s.hasLastPosition_ = !ended;

    float gain = 0.0f;
    float doppler = 1.0f;
    // Without a listener, or when muted, the voice still goes into the mix with gain 0, so the
    // back end does not take it as stopped.
    if (ears && !s.mute) {
      const float att = distanceGain(s.rolloff, shared.distance, s.minDistance, s.maxDistance);
      // The blend mixes unattenuated with attenuated sound: at full volume, a blend of 0.5 and an
      // attenuation of 0.25 give 0.5 + 0.125 = 0.625.
      gain = master * std::clamp(s.volume, 0.0f, 1.0f) *
             ((1.0f - v.spatialBlend) + v.spatialBlend * att);
      // Scaling by the blend gives a 2D source level 0, for which dopplerPitch returns 1.
      const float level = std::max(0.0f, s.dopplerLevel) * v.spatialBlend;
      if (!shared.dopplerValid || !sameBits(shared.sourceVelocity, sourceVelocity) ||
          !sameBits(shared.dopplerLevel, level)) {
        shared.dopplerValid = true;
        shared.sourceVelocity = sourceVelocity;
        shared.dopplerLevel = level;
        shared.doppler = dopplerPitch(mix_.listenerPosition - v.worldPosition, sourceVelocity,
                                      listenerVelocity, level);
      }
      doppler = shared.doppler;
    }
    v.gain = gain;
    v.pitch = s.effectivePitch() * doppler;
  }
  if (anyPlaying && !ears && !warnedNoListener_) {
    warnedNoListener_ = true;
    Log::warning("audio",
                 "sources are playing but the scene has no active AudioListener; "
                 "nothing is heard");
  }
}

void AudioSystem::sceneLoaded(Engine& /*engine*/, Scene& /*scene*/) {
  // Lets each newly loaded scene give the missing-listener warning once.
  warnedNoListener_ = false;
  hasLastListenerPosition_ = false;
}

void AudioSystem::sceneUnloading(Engine& /*engine*/, Scene& /*scene*/) {
  // Playback stops first, then the pointers to the departing scene's objects are dropped; a later
  // removeSource or removeListener finds nothing to erase.
  backend_->stopAll();
  sources_.clear();
  listeners_.clear();
  mix_.voices.clear();
}

}  // namespace racer
