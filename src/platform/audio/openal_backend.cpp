#include "platform/audio/openal_backend.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <unordered_set>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/log.h"

namespace racer {

// The context must stop being current before it is destroyed, and must be gone before the device
// closes. Either pointer may be null, so an open() that fails halfway cleans up through the same
// destructor.
struct OpenAlBackend::Device {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  ~Device() {
    if (context) {
      alcMakeContextCurrent(nullptr);
      alcDestroyContext(context);
    }
    if (device) alcCloseDevice(device);
  }
};

Result<std::unique_ptr<AudioBackend>> OpenAlBackend::open(const char* deviceName) {
  using R = Result<std::unique_ptr<AudioBackend>>;
  auto d = std::make_unique<Device>();
  d->device = alcOpenDevice(deviceName);
  if (!d->device) return R::failure("the OpenAL device did not open");
  d->context = alcCreateContext(d->device, nullptr);
  if (!d->context) return R::failure("the OpenAL context could not be created");
  if (!alcMakeContextCurrent(d->context)) return R::failure("the OpenAL context could not be made current");
  alDistanceModel(AL_NONE);  // the model computes the attenuation
  alDopplerFactor(0.0f);     // and the Doppler pitch
  const ALfloat orientation[6] = {0, 0, -1, 0, 1, 0};
  alListener3f(AL_POSITION, 0, 0, 0);
  alListenerfv(AL_ORIENTATION, orientation);
  alListenerf(AL_GAIN, 1.0f);
  const ALCchar* name = alcGetString(d->device, ALC_DEVICE_SPECIFIER);
  Log::info("audio", std::string("playing on '") + (name ? name : "?") + "'");
  return std::unique_ptr<AudioBackend>(new OpenAlBackend(std::move(d)));
}

OpenAlBackend::OpenAlBackend(std::unique_ptr<Device> device) : device_(std::move(device)) {}

// Sources go before buffers, since OpenAL refuses to delete a buffer that is attached to a source.
// stopAll() also makes the context current for the deletes below; device_ is destroyed after this
// body.
OpenAlBackend::~OpenAlBackend() {
  stopAll();
  for (auto& [clip, b] : buffers_) alDeleteBuffers(1, &b.id);
  buffers_.clear();
}

// Detaches the buffer so that it can be deleted later. The caller still has to remove the entry
// from voices_.
void OpenAlBackend::release(Voice& v) {
  alSourceStop(v.source);
  alSourcei(v.source, AL_BUFFER, 0);
  alDeleteSources(1, &v.source);
  v.source = 0;
}

void OpenAlBackend::stopAll() {
  alcMakeContextCurrent(device_->context);
  for (auto& [id, v] : voices_) release(v);
  voices_.clear();
}

unsigned OpenAlBackend::bufferFor(const AudioClip& clip) {
  auto it = buffers_.find(&clip);
  // A clip freed and another allocated at the same address: the shape tells them apart.
  if (it != buffers_.end() && it->second.frames == clip.frameCount() &&
      it->second.rate == clip.sampleRate())
    return it->second.id;
  if (it != buffers_.end()) {
    alDeleteBuffers(1, &it->second.id);
    buffers_.erase(it);
  }
  std::vector<int16_t> pcm(clip.samples().size());
  // Clamping first keeps the product within 16 bits: 0.5 gives 16383.5, stored as 16384, and 1.7
  // is stored as 32767.
  for (size_t i = 0; i < pcm.size(); ++i)
    pcm[i] = int16_t(std::lround(std::clamp(clip.samples()[i], -1.0f, 1.0f) * 32767.0f));
  Buffer b;
  alGenBuffers(1, &b.id);
  alBufferData(b.id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
               ALsizei(pcm.size() * sizeof(int16_t)), clip.sampleRate());
  b.frames = clip.frameCount();
  b.rate = clip.sampleRate();
  buffers_[&clip] = b;
  return b.id;
}

void OpenAlBackend::submit(const AudioMix& mix) {
  alcMakeContextCurrent(device_->context);
  const bool hold = mix.paused || mix.timeRate <= 0.0f;

  std::unordered_set<uint64_t> present;
  for (const AudioVoice& av : mix.voices) {
    if (!av.clip || av.clip->frameCount() == 0) continue;
    present.insert(av.id);
    auto it = voices_.find(av.id);
    if (it != voices_.end() && it->second.clip != av.clip) {
      release(it->second);
      voices_.erase(it);
      it = voices_.end();
    }
    bool start = false;
    if (it == voices_.end()) {
      Voice v;
      alGetError();  // clear what earlier calls left
      alGenSources(1, &v.source);
      if (alGetError() != AL_NO_ERROR) continue;  // out of sources: this one stays silent
      v.clip = av.clip;
      v.serial = av.seekSerial;
      alSourcei(v.source, AL_BUFFER, ALint(bufferFor(*av.clip)));
      alSourcei(v.source, AL_SOURCE_RELATIVE, AL_TRUE);
      it = voices_.emplace(av.id, v).first;
      start = !av.ending;
    }
    Voice& v = it->second;
    v.ending = av.ending;
    const Vec3 p = av.spatialBlend >= 0.5f ? av.listenerSpacePosition : Vec3::zero();
    alSource3f(v.source, AL_POSITION, p.x, p.y, -p.z);  // ours: +z ahead; OpenAL's: -z
    alSourcef(v.source, AL_GAIN, std::clamp(av.gain, 0.0f, 1.0f));
    alSourcef(v.source, AL_PITCH, std::max(0.01f, av.pitch * (hold ? 1.0f : mix.timeRate)));
    alSourcei(v.source, AL_LOOPING, av.loop ? AL_TRUE : AL_FALSE);
    if (av.ending) continue;  // let OpenAL play out the last bit

    ALint state = AL_INITIAL;
    alGetSourcei(v.source, AL_SOURCE_STATE, &state);
    const double length = av.clip->length();
    // OpenAL refuses an offset at or past the end of the buffer.
    const double lastOffset = std::max(0.0, length - 1.0 / av.clip->sampleRate());
    bool seek = start || v.serial != av.seekSerial;
    if (!seek && state == AL_PLAYING) {
      ALfloat offset = 0;
      alGetSourcef(v.source, AL_SEC_OFFSET, &offset);
      double drift = std::abs(double(offset) - av.time);
      if (av.loop) drift = std::min(drift, length - drift);
      seek = drift > kResyncSeconds;
    }
    if (!seek && (state == AL_STOPPED || state == AL_INITIAL) && av.time < length - kResyncSeconds)
      seek = true;  // the device ran out before the model did
    v.serial = av.seekSerial;
    // An offset set on a source that is not playing applies when it next plays. A source that
    // played to its end is rewound first: the browser's OpenAL cannot seek one in that state.
    if (seek && state == AL_STOPPED) alSourceRewind(v.source);
    if (seek) alSourcef(v.source, AL_SEC_OFFSET, ALfloat(std::min(av.time, lastOffset)));
    if (hold) {
      if (state == AL_PLAYING) alSourcePause(v.source);
    } else if (state == AL_INITIAL || state == AL_PAUSED || (state == AL_STOPPED && seek)) {
      alSourcePlay(v.source);
    }
  }
  // Voices the model no longer plays: stop them, except those playing out their end.
  for (auto it = voices_.begin(); it != voices_.end();) {
    Voice& v = it->second;
    bool drop = false;
    if (!present.count(it->first)) {
      ALint state = AL_STOPPED;
      alGetSourcei(v.source, AL_SOURCE_STATE, &state);
      drop = !v.ending || state != AL_PLAYING;
      if (!drop && hold) alSourcePause(v.source);
      if (!drop && !hold && state == AL_PAUSED) alSourcePlay(v.source);
    }
    if (drop) {
      release(v);
      it = voices_.erase(it);
    } else {
      ++it;
    }
  }
}

}  // namespace racer
