#pragma once
// WheelEffects: the tyre effects of one wheel (smoke, screech, skid mark),
// switched on and off by the drive model's wheel-spin check.
//
// This is the small version: it counts smoke emissions, tracks whether a skid
// mark is being laid and plays or stops the screech sound on its own object.
// The particle and skid-trail visuals come later behind the same interface.
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioSource;
class WheelCollider;

class WheelEffects : public Behaviour {
 public:
  void onStart() override;

  /// One puff of smoke at the tyre's contact patch; starts a skid mark if none is being laid.
  void EmitTyreSmoke();
  /// Starts the screech sound (only when the sound source on this object is enabled; a wheel
  /// without a sound source screeches silently, so the one-screech-per-car rule still holds).
  void PlayAudio();
  /// Stops the screech sound.
  void StopAudio();
  /// Finishes the current skid mark.
  void EndSkidTrail();

  /// True while the screech sound is playing; read by the drive model.
  bool PlayingAudio() const { return playingAudio_; }
  /// True while a skid mark is being laid.
  bool skidding() const { return skidding_; }

  /// Smoke particles emitted so far (diagnostics, tests).
  int smokeEmitted() const { return smokeEmitted_; }
  /// Skid marks started so far (diagnostics, tests).
  int skidTrailsStarted() const { return skidTrailsStarted_; }

 private:
  void findParts();

  Ref<AudioSource> m_AudioSource;
  Ref<WheelCollider> m_WheelCollider;
  bool partsFound_ = false;
  bool playingAudio_ = false;
  bool skidding_ = false;
  int smokeEmitted_ = 0;
  int skidTrailsStarted_ = 0;
};

}  // namespace racer
