#pragma once
// WheelEffects: the tyre effects of one wheel (smoke, screech, skid mark),
// switched on and off by the drive model's wheel-spin check. It sits on a
// wheel-collider object of a car.
//
//   emitTyreSmoke  moves the car's one smoke emitter to the bottom of this tyre, emits one
//                  particle and starts a skid mark (a skidTrailPrefab instance that follows
//                  the wheel) when none is being laid
//   endSkidTrail   leaves the mark lying where it was laid, under the scene's top-level
//                  "Skid Trails - Detached" holder, and removes it 10 s later. A mark
//                  with a SkidTrail is kept there as a spare once it ends (cleared and
//                  inactive); the next skid of a wheel with the same template takes it
//                  instead of copying the template again (no allocation per skid once
//                  the race has settled). A spare keeps the template's values from when
//                  it was copied.
//   playAudio / stopAudio  the looping screech on this object's AudioSource
//
// In a simulation-only run (SceneContext::simulationOnly) no smoke is emitted and no mark is
// made; skidding() and the counts go on as in a drawn run.
//
// Missing parts degrade to silence or invisibility rather than faults: a car without a
// particle system logs a warning at start and emits no smoke (marks and screech still
// work); a wheel without a sound source screeches silently (playingAudio still turns true,
// so the one-screech-per-car rule holds); a wheel without skidTrailPrefab lays no mark.
#include <cstdint>

#include "platform/assets/asset.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioSource;
class GameObject;
class ObjectTemplate;
class ParticleSystem;
class WheelCollider;

class WheelEffects : public Behaviour {
 public:
  /// Seconds a finished skid mark stays before it is removed (its own SkidTrail may be shorter).
  static constexpr float kDetachedMarkLifetime = 10.0f;
  /// Name of the scene's holder of finished skid marks.
  static constexpr const char* kDetachedHolderName = "Skid Trails - Detached";

  AssetRef<ObjectTemplate> skidTrailPrefab;  ///< the skid-mark object made when a skid starts
  Ref<ParticleSystem> skidParticles;         ///< the car's smoke emitter; found at start

  /// Top-level holder of finished skid marks, shared by every wheel of every car. It belongs
  /// to one scene: a wheel in another scene (after a scene load) makes a new one.
  static Ref<GameObject> skidTrailsDetachedParent;

  template <class V>
  void reflect(V& v) {
    v("SkidTrailPrefab", skidTrailPrefab)("skidParticles", skidParticles);
  }
  RACER_REFLECT()

  void onStart() override;

  /// One puff of smoke at the bottom of this tyre; starts a skid mark if none is being laid.
  void emitTyreSmoke();
  /// Starts the screech sound (only when the sound source on this object is enabled).
  void playAudio();
  /// Stops the screech sound.
  void stopAudio();
  /// Finishes the current skid mark: it stays where it was laid and goes 10 s later.
  void endSkidTrail();
  /// Creates the skid mark and attaches it to this wheel, just under the tyre.
  void startSkidTrail();

  /// True while the screech sound is playing; read by the drive model.
  bool playingAudio() const { return playingAudio_; }
  /// True while a skid mark is being laid.
  bool skidding() const { return skidding_; }
  /// The skid mark being laid (null when none, or when the wheel has no template).
  GameObject* currentSkidTrail() const;

  /// Smoke particles emitted so far (diagnostics, tests).
  int smokeEmitted() const { return smokeEmitted_; }
  /// Skid marks started so far (diagnostics, tests).
  int skidTrailsStarted() const { return skidTrailsStarted_; }

 private:
  void findParts();
  GameObject& detachedHolder();
  /// A skid that lays no mark (a simulation-only run): only the state and the count.
  void startUnseenSkid();

  Ref<AudioSource> audioSource_;
  Ref<GameObject> skidTrail_;
  Ref<WheelCollider> wheel_;
  bool partsFound_ = false;
  bool playingAudio_ = false;
  bool skidding_ = false;
  int smokeEmitted_ = 0;
  int skidTrailsStarted_ = 0;
};

}  // namespace racer
