#pragma once
// CarAudio: a car's engine sound, on the car's root object beside CarController.
//
// Every frame it shapes looping engine recordings by the car's revs and throttle: the
// pitch rises with the revs, and in the four-channel style four loops (low and high revs,
// each on and off the throttle) are cross-faded. Its sources exist only while the main
// camera is within maxRolloffDistance of the car: coming closer creates them (fresh random
// loop positions, a 2.5 s fade-in), going beyond removes every sound source on the car
// object at once. Keep other sounds of the car (the gear shift, nitro) on child objects.
//
// Stopping does not fade out: at the removal distance the engine is already far below
// audibility (5 m / 500 m of its gain), and a fading source would outlive the distance
// that is meant to free it.
//
// It also plays shiftSource whenever its own car's gear label (CarController::gearLabel())
// changes, so every car shifts audibly on its own gear changes and needs no HUD. The first
// label the car shows is where it starts, not a shift.
#include <cstdint>
#include <string>

#include "platform/assets/asset.h"
#include "platform/audio/audio_clip.h"
#include "platform/json/enum_names.h"
#include "platform/scene/behaviour.h"
#include "platform/scene/ref.h"

namespace racer {

class AudioSource;
class CarController;
class GameObject;
class Scene;

class CarAudio : public Behaviour {
 public:
  enum class EngineAudioOptions : int32_t {
    Simple = 0,       ///< one loop: the high-revs, on-throttle recording
    FourChannel = 1,  ///< four loops cross-faded by revs and throttle
  };

  EngineAudioOptions engineSoundStyle = EngineAudioOptions::FourChannel;
  Ref<AudioSource> shiftSource;       ///< plays the gear-shift sound (keep it off the car object)
  AssetRef<AudioClip> lowAccelClip;   ///< low revs, on throttle
  AssetRef<AudioClip> lowDecelClip;   ///< low revs, off throttle
  AssetRef<AudioClip> highAccelClip;  ///< high revs, on throttle (the only one Simple uses)
  AssetRef<AudioClip> highDecelClip;  ///< high revs, off throttle
  float pitchMultiplier = 1.0f;       ///< overall pitch factor (> 0)
  float lowPitchMin = 1.0f;           ///< pitch at zero revs (> 0)
  float lowPitchMax = 6.0f;           ///< pitch at full revs, and the pitch ceiling (>= lowPitchMin)
  float highPitchMultiplier = 0.25f;  ///< extra factor for the high-revs loops (> 0)
  float maxRolloffDistance = 500.0f;  ///< camera distance beyond which the sound is removed;
                                      ///< also the sources' max audible distance (m, > 5)
  float dopplerLevel = 1.0f;          ///< Doppler strength when useDoppler (0..5)
  bool useDoppler = true;             ///< apply dopplerLevel (otherwise 0)
  bool fadeIn = false;                ///< the fade-in gain is rising
  float fadeInVolume = 0.0f;          ///< fade-in gain on the four-channel volumes (0..1)

  /// Fade-in gain gained per second (0 to full in 2.5 s).
  static constexpr float kFadeInRate = 0.4f;
  /// Sources are heard at full volume inside this distance (m).
  static constexpr float kMinDistance = 5.0f;

  template <class V>
  void reflect(V& v) {
    v("engineSoundStyle", engineSoundStyle)("shiftSource", shiftSource)("lowAccelClip",
                                                                        lowAccelClip)(
        "lowDecelClip", lowDecelClip)("highAccelClip", highAccelClip)("highDecelClip",
                                                                      highDecelClip)(
        "pitchMultiplier", pitchMultiplier)("lowPitchMin", lowPitchMin)("lowPitchMax",
                                                                        lowPitchMax)(
        "highPitchMultiplier", highPitchMultiplier)("maxRolloffDistance", maxRolloffDistance)(
        "dopplerLevel", dopplerLevel)("useDoppler", useDoppler)("fadeIn", fadeIn)(
        "fadeInVolume", fadeInVolume);
  }
  RACER_REFLECT()

  void onStart() override;
  void onUpdate() override;

  /// Sets pitch, volume and Doppler of the engine sources for these revs (0..1) and
  /// accelerator input (0..1). The frame update calls it with the car's values.
  void shapeSources(float revs, float accelInput);

  /// The engine sources exist.
  bool soundStarted() const { return startedSound_; }
  AudioSource* lowAccel() const;
  AudioSource* lowDecel() const;
  AudioSource* highAccel() const;
  AudioSource* highDecel() const;

  /// Where the sound is heard from: the main camera's object (the camera tagged
  /// "MainCamera", else the enabled one of lowest depth; with no camera components, the
  /// active object tagged "MainCamera" or named "Main Camera"). Null when there is none.
  static GameObject* mainCameraObject(Scene& scene);

 private:
  void startSound();
  void stopSound();
  void checkGearShift();
  AudioSource& setUpEngineAudioSource(AudioClip* clip);

  std::string gearCheck_;
  Ref<AudioSource> lowAccel_;
  Ref<AudioSource> lowDecel_;
  Ref<AudioSource> highAccel_;
  Ref<AudioSource> highDecel_;
  bool startedSound_ = false;
  Ref<CarController> car_;
  Ref<AudioSource> source_;
};

RACER_ENUM_NAMES(CarAudio::EngineAudioOptions, "Simple", "FourChannel")

}  // namespace racer
