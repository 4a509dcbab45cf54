#pragma once
// AudioSource: plays an AudioClip from an object. The play position advances in
// game time (Time::deltaTime × pitch) in the audio model (AudioSystem), so time
// scale 0 and the global audio pause both freeze it.
//
// Starting and stopping:
//   play()      starts from 0, or from the position given with setTime() while the source
//               was not playing (stopped or paused); a playing or paused source starts over
//   pause()     holds the position; isPlaying() turns false
//   unPause()   continues a paused source from where it was
//   stop()      ends playback and puts the position back to 0
// A non-looping source that reaches the end of its clip stops (position 0); a looping one
// wraps around. playOnAwake starts the source each time it becomes enabled and active (first
// when its object comes alive); disabling it or deactivating its object stops it.
#include <cstdint>

#include "platform/assets/asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/json/enum_names.h"
#include "platform/math/vec3.h"
#include "platform/scene/behaviour.h"

namespace racer {

/// How a 3D source fades with distance (see AudioSystem::distanceGain).
enum class AudioRolloff { Logarithmic, Linear };
RACER_ENUM_NAMES(AudioRolloff, "Logarithmic", "Linear")

class AudioSource : public Behaviour {
 public:
  AssetRef<AudioClip> clip;
  float volume = 1.0f;        ///< gain before distance attenuation (0..1)
  float pitch = 1.0f;         ///< playback speed factor (> 0; below 0.01 plays at 0.01)
  bool loop = false;          ///< wrap around at the end of the clip
  bool playOnAwake = true;    ///< start when enabled and active (first when the object comes alive)
  bool mute = false;          ///< keep playing but silently
  float spatialBlend = 1.0f;  ///< 0 = 2D (no attenuation or panning), 1 = fully 3D (0..1)
  float minDistance = 1.0f;   ///< full volume inside this distance (m, > 0)
  float maxDistance = 500.0f; ///< attenuation stops here; silent beyond it when Linear (m, > minDistance)
  float dopplerLevel = 1.0f;  ///< scale of the Doppler pitch shift (0 = none, 0..5)
  AudioRolloff rolloff = AudioRolloff::Logarithmic;

  template <class V>
  void reflect(V& v) {
    v("clip", clip)("volume", volume)("pitch", pitch)("loop", loop)("playOnAwake", playOnAwake)(
        "mute", mute)("spatialBlend", spatialBlend)("minDistance", minDistance)(
        "maxDistance", maxDistance)("dopplerLevel", dopplerLevel)("rolloff", rolloff);
  }
  RACER_REFLECT()

  void play();
  void pause();
  void unPause();
  void stop();
  /// Playing and not paused (the global audio pause does not change it).
  bool isPlaying() const { return playing_ && !paused_; }
  bool isPaused() const { return playing_ && paused_; }
  /// Play position in seconds, 0..clip length.
  float time() const { return float(time_); }
  double timeAsDouble() const { return time_; }
  /// Moves the play position (clamped to the clip). While not playing it also sets where the
  /// next play() starts.
  void setTime(float seconds);
  /// Changes the clip; a playing source stops (like setting the field and calling stop()).
  void setClip(AudioClip* newClip);
  /// Pitch as used for playback (pitch clamped to its minimum).
  float effectivePitch() const { return pitch >= 0.01f ? pitch : 0.01f; }  // NaN too

  /// Engine-assigned identity of this source for the back ends (stable while it lives).
  uint64_t voiceId() const { return voiceId_; }
  /// Changes whenever the play position jumps (play, setTime, a wrap): back ends seek then.
  uint32_t seekSerial() const { return seekSerial_; }

  /// The audio model's step: advances the play position by `seconds` of game time.
  /// Returns true when a non-looping source reached the end of its clip (it is now stopped).
  bool advance(double seconds);

  void onCreate() override;
  void onEnable() override;
  void onDisable() override;
  void onDestroy() override;

 private:
  friend class AudioSystem;
  bool playing_ = false;
  bool paused_ = false;
  bool startArmed_ = false;  // setTime() while not playing: play() starts there
  double time_ = 0.0;
  uint64_t voiceId_ = 0;
  uint32_t seekSerial_ = 0;
  Vec3 lastPosition_;           // for the Doppler velocity
  bool hasLastPosition_ = false;
};

}  // namespace racer
