/*
 * Plays a car's engine as one looping recording or a cross-fade of four, with pitch following the
 * revs. Each update first looks for a gear change, then advances the fade-in, then creates or
 * destroys the sources by camera distance, and last shapes those that exist. startedSound_ ties
 * these steps together: the source references are filled while it is true and cleared when it
 * turns false.
 */
#include "vehicle/car_audio.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/errors.h"
#include "platform/core/log.h"
#include "platform/math/mathf.h"
#include "platform/math/random.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/scene_context.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(CarAudio)

namespace {
// Eases out from 0 to 1, rising fastest at the start: 0.5 gives 0.75, so two sounds crossing
// halfway are both louder than half.
float shaped(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
}  // namespace

// Tries the scene's main camera, then an active object tagged as one, then one found by name; the
// result may still be null.
GameObject* CarAudio::mainCameraObject(Scene& scene) {
  if (Camera* camera = Camera::main(scene)) return &camera->gameObject();
  for (GameObject* tagged : scene.findWithTag("MainCamera"))
    if (tagged->activeInHierarchy()) return tagged;
  return scene.find("Main Camera");
}

AudioSource* CarAudio::lowAccel() const {
  return lowAccel_.get();
}
AudioSource* CarAudio::lowDecel() const {
  return lowDecel_.get();
}
AudioSource* CarAudio::highAccel() const {
  return highAccel_.get();
}
AudioSource* CarAudio::highDecel() const {
  return highDecel_.get();
}

void CarAudio::onStart() {
  car_ = getComponent<CarController>();
  fadeIn = false;
}

AudioSource& CarAudio::setUpEngineAudioSource(AudioClip* clip) {
  require(clip, "an engine sound recording");
  AudioSource& source = gameObject().addComponent<AudioSource>();
  // Ends up on the source made last, which onUpdate reads to decide whether to go on fading in.
  source_ = &source;
  source.playOnAwake = false;
  source.setClip(clip);
  source.volume = 0.0f;
  source.loop = true;
  // A random starting point keeps cars with the same recording from running in step.
  source.setTime(context().random().range(0.0f, float(clip->length())));
  source.play();
  source.minDistance = kMinDistance;
  source.maxDistance = maxRolloffDistance;
  source.dopplerLevel = 0.0f;
  return source;
}

void CarAudio::startSound() {
  if (!car_) car_ = getComponent<CarController>();
  highAccel_ = &setUpEngineAudioSource(highAccelClip.get());
  // The simple style leaves the other three references empty, so the style must not change to four
  // channels while sound is running: shapeSources dereferences all four.
  if (engineSoundStyle == EngineAudioOptions::FourChannel) {
    lowAccel_ = &setUpEngineAudioSource(lowAccelClip.get());
    lowDecel_ = &setUpEngineAudioSource(lowDecelClip.get());
    highDecel_ = &setUpEngineAudioSource(highDecelClip.get());
  }
  fadeInVolume = 0.0f;
  startedSound_ = true;
  fadeIn = true;
}

void CarAudio::stopSound() {
  fadeIn = false;
  // Takes every AudioSource on this object, not just the engine's.
  for (AudioSource* source : gameObject().getComponents<AudioSource>()) scene().destroy(*source);
  lowAccel_.reset();
  lowDecel_.reset();
  highAccel_.reset();
  highDecel_.reset();
  source_.reset();
  startedSound_ = false;
}

void CarAudio::checkGearShift() {
  const CarController* car = car_.get();
  if (!car) return;
  const std::string_view label = car->gearLabel();
  if (label == gearCheck_) return;
  // A car shows no gear before its first drive step; the first one it shows is no shift.
  const bool shifted = !gearCheck_.empty() && startedSound_ && shiftSource;
  if (shifted && Log::level() <= LogLevel::Debug)
    Log::debug("audio", "'" + gameObject().name() + "' shifts " + gearCheck_ + " to " + std::string(label));
  // Stored even when no sound plays, so a shift made out of earshot isn't heard later; the log
  // line above still needs the old label.
  gearCheck_ = label;
  if (shifted) shiftSource->play();
}

void CarAudio::onUpdate() {
  checkGearShift();

  if (AudioSource* last = source_.get(); last && last->volume != 1.0f && fadeIn) {
    fadeInVolume = std::min(fadeInVolume + kFadeInRate * Time::deltaTime(), 1.0f);
    if (AudioSource* high = highAccel_.get()) high->volume = fadeInVolume;
  }

  // Only cars near the camera hold sources; exactly at the distance nothing changes.
  const GameObject* camera = mainCameraObject(scene());
  const float limit = maxRolloffDistance * maxRolloffDistance;
  // With no camera the distance counts as beyond the limit, so sources are stopped and none start.
  const float d2 = camera ? (camera->transform().position() - transform().position()).sqrLength()
                          : limit * 2.0f + 1.0f;
  if (startedSound_ && d2 > limit)
    stopSound();
  else if (!startedSound_ && d2 < limit)
    startSound();
  if (!startedSound_) return;

  shapeSources(car_->revs(), car_->accelInput());
}

void CarAudio::shapeSources(float revs, float accelInput) {
  if (!startedSound_) return;
  // Blends linearly from lowPitchMin at zero revs to lowPitchMax at full revs; the cap holds it
  // there when revs exceed 1.
  const float pitch = std::min(lowPitchMin * (1.0f - revs) + lowPitchMax * revs, lowPitchMax);
  const float doppler = useDoppler ? dopplerLevel : 0.0f;
  AudioSource& highAcc = *highAccel_;
  if (engineSoundStyle == EngineAudioOptions::Simple) {
    highAcc.pitch = pitch * pitchMultiplier * highPitchMultiplier;
    highAcc.dopplerLevel = doppler;
    highAcc.volume = 1.0f;
    return;
  }
  AudioSource& lowAcc = *lowAccel_;
  AudioSource& lowDec = *lowDecel_;
  AudioSource& highDec = *highDecel_;
  lowAcc.pitch = lowDec.pitch = pitch * pitchMultiplier;
  highAcc.pitch = highDec.pitch = pitch * highPitchMultiplier * pitchMultiplier;

  // Cross-fade: throttle on/off against low/high revs, each eased towards full.
  const float acc = std::fabs(accelInput);
  const float dec = 1.0f - acc;
  // Below 0.2 revs only the low pair sounds, above 0.8 only the high pair. At 0.35 revs high is
  // 0.25 and low 0.75, shaped to about 0.44 and 0.94; at full throttle these go to the accel
  // sources and the decel ones are silent.
  const float high = mathf::inverseLerp(0.2f, 0.8f, revs);
  const float low = 1.0f - high;
  const float highS = shaped(high), lowS = shaped(low), accS = shaped(acc), decS = shaped(dec);
  lowAcc.volume = lowS * accS * fadeInVolume;
  lowDec.volume = lowS * decS * fadeInVolume;
  highAcc.volume = highS * accS * fadeInVolume;
  highDec.volume = highS * decS * fadeInVolume;

  highAcc.dopplerLevel = doppler;
  lowAcc.dopplerLevel = doppler;
  highDec.dopplerLevel = doppler;
  lowDec.dopplerLevel = doppler;
}

}  // namespace racer
