#pragma once
// AudioSystem: the audio model. Keeps every AudioSource and AudioListener of the
// active scene, advances the play positions after the late updates (game time ×
// pitch: time scale 0 and the global pause freeze them), works out what each
// playing source sounds like at the listener (gain, Doppler pitch, direction)
// and hands that mix to a back end once per frame.
//
// Distance attenuation of a 3D source at distance d from the listener, with
// d clamped to [minDistance, maxDistance] (the OpenAL *_DISTANCE_CLAMPED models, rolloff 1):
//   Logarithmic  minDistance / d                       (1 inside minDistance, stays at
//                                                       minDistance / maxDistance beyond max)
//   Linear       1 - (d - min) / (max - min)           (1 inside min, 0 at and beyond max)
// The source's gain is masterVolume × volume × ((1 - spatialBlend) + spatialBlend × attenuation),
// 0 when muted or when the scene has no active listener.
//
// A simulation-only engine (SceneContext::simulationOnly: a headless race run) only advances
// the play positions: no mix is built and the back end is not fed.
//
// Back ends: headless engines always use SilentBackend; a windowed engine opens the OpenAL
// device and falls back to silence (one log line) when there is none. MixerBackend mixes in
// software for recordings (renderOffline).
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio_backend.h"
#include "platform/audio/audio_source.h"
#include "platform/engine/engine_module.h"

namespace racer {

class AudioListener;

struct AudioSettings {
  float masterVolume = 1.0f;    ///< gain applied to every source (0..1)
  float speedOfSound = 343.3f;  ///< for the Doppler shift (m/s, > 0)
  float dopplerFactor = 1.0f;   ///< global scale of the Doppler shift (0 = off, 0..5)
  float minDopplerPitch = 0.25f;  ///< lower clamp of the Doppler factor (> 0, <= 1)
  float maxDopplerPitch = 4.0f;   ///< upper clamp of the Doppler factor (>= 1)
};

class AudioSystem : public EngineModule {
 public:
  /// openDevice: try the OpenAL device (windowed runs; `deviceName` null = the default one);
  /// false = silent back end. A device that does not open gives one log line and silence.
  explicit AudioSystem(bool openDevice = false, const char* deviceName = nullptr);
  ~AudioSystem() override;

  // ---- Global pause --------------------------------------------------------------------
  /// While paused no source advances and the device is silent; sources keep their
  /// isPlaying() state and go on when unpaused. Applies to the engine's audio module.
  static void setPaused(bool paused);
  static bool paused();

  // ---- Model ---------------------------------------------------------------------------
  /// Every source of the active scene that has come alive, in creation order.
  const std::vector<AudioSource*>& sources() const { return sources_; }
  /// The listener the mix is heard from: the first listener on an active object, or null.
  AudioListener* listener() const;
  AudioSettings& settings() { return settings_; }
  const AudioSettings& settings() const { return settings_; }
  /// What was handed to the back end in the last frame.
  const AudioMix& lastMix() const { return mix_; }
  /// The voice of `source` in the last mix, or null when it was not playing.
  const AudioVoice* voiceOf(const AudioSource& source) const;

  /// Distance attenuation (0..1) for distance `d` (m); see the top of this file.
  static float distanceGain(AudioRolloff rolloff, float d, float minDistance, float maxDistance);
  /// Pitch factor of the Doppler shift for a source and listener moving with the given
  /// velocities (m/s), `toListener` pointing from the source to the listener.
  float dopplerPitch(const Vec3& toListener, const Vec3& sourceVelocity,
                     const Vec3& listenerVelocity, float level) const;

  // ---- Back end ------------------------------------------------------------------------
  AudioBackend& backend() { return *backend_; }
  /// Replaces the back end (tests, recordings); the old one is stopped and dropped.
  void setBackend(std::unique_ptr<AudioBackend> backend);
  /// Swaps the back end and returns the previous one.
  std::unique_ptr<AudioBackend> swapBackend(std::unique_ptr<AudioBackend> backend);
  /// Runs the engine for `seconds` of frames with a software mixer in place of the back end and
  /// returns what it heard: interleaved stereo at `sampleRate` Hz. The back end is restored.
  std::vector<float> renderOffline(double seconds, int sampleRate = 48000);

  // ---- Registration (AudioSource / AudioListener call these) ---------------------------
  void addSource(AudioSource& source);
  void removeSource(AudioSource& source);
  void addListener(AudioListener& listener);
  void removeListener(AudioListener& listener);

  // ---- EngineModule --------------------------------------------------------------------
  void afterUpdate(Engine& engine) override;
  void sceneLoaded(Engine& engine, Scene& scene) override;
  void sceneUnloading(Engine& engine, Scene& scene) override;

 private:
  void buildMix(double frameSeconds, double unscaledSeconds);

  std::vector<AudioSource*> sources_;
  std::vector<AudioListener*> listeners_;
  std::unique_ptr<AudioBackend> backend_;
  AudioSettings settings_;
  AudioMix mix_;
  bool paused_ = false;
  bool warnedNoListener_ = false;
  uint64_t nextVoiceId_ = 1;
  Vec3 lastListenerPosition_;
  bool hasLastListenerPosition_ = false;
};

}  // namespace racer
