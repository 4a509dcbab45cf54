/*
 * Creates, shapes and removes a car's looping engine sources according to the main camera's
 * distance. Each frame first handles the shift sound and the fade-in gain, then starts or stops
 * the sources by range, and last shapes those that exist. The started flag guards the source
 * references: they are filled before it is set, and shaping returns early while it is false.
 */
#include "vehicle/car_audio.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_source.h"
#include "platform/core/errors.h"
#include "platform/engine/engine.h"
#include "platform/math/mathf.h"
#include "platform/render/camera.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"
#include "vehicle/car_controller.h"

namespace racer {

RACER_REFLECT_IMPL(CarAudio)

namespace {
// Eases a 0..1 weight towards full while keeping both ends: 0.5 becomes 0.75. Two complementary
// weights at their midpoint thus add up to 1.5, which strengthens the middle of a cross-fade.
float shaped(float x) { return 1.0f - (1.0f - x) * (1.0f - x); }
}  // namespace

GameObject* CarAudio::mainCameraObject(Scene& scene) {
  if (Camera* camera = Camera::main(scene)) return &camera->gameObject();
  for (GameObject* tagged : scene.findWithTag("MainCamera"))
    if (tagged->activeInHierarchy()) return tagged;
  return scene.find("Main Camera");
}

AudioSource* CarAudio::lowAccel() const { return m_LowAccel.get(); }
AudioSource* CarAudio::lowDecel() const { return m_LowDecel.get(); }
AudioSource* CarAudio::highAccel() const { return m_HighAccel.get(); }
AudioSource* CarAudio::highDecel() const { return m_HighDecel.get(); }

void CarAudio::onStart() {
  if (!gearText) {
    GameObject* label = scene().find("Gear Text");
    // Without the label the car still drives; only the shift sound stays silent.
    gearText = require(label, "the scene object \"Gear Text\"").getComponent<Text>();
  }
  fadeIn = false;
}

AudioSource& CarAudio::setUpEngineAudioSource(AudioClip* clip) {
  require(clip, "an engine sound recording");
  AudioSource& source = gameObject().addComponent<AudioSource>();
  // Ends up holding the last source created, which the frame update uses to tell whether a fade is
  // still needed.
  sourceRef = &source;
  source.playOnAwake = false;
  source.setClip(clip);
  // Starts silent, so nothing is heard at an unshaped level before shapeSources sets the volume.
  source.volume = 0.0f;
  source.loop = true;
  // A random starting point keeps the loops, and cars with the same recordings, from playing in
  // step.
  source.setTime(engine().random().range(0.0f, float(clip->length())));
  source.play();
  source.minDistance = kMinDistance;
  source.maxDistance = maxRolloffDistance;
  source.dopplerLevel = 0.0f;
  return source;
}

void CarAudio::startSound() {
  // Fetched here rather than in onStart, so the shift sound also waits until the engine sound has
  // started once.
  m_CarController = getComponent<CarController>();
  m_HighAccel = &setUpEngineAudioSource(highAccelClip.get());
  // Simple leaves the other three references empty, so code for that style must not touch them.
  if (engineSoundStyle == EngineAudioOptions::FourChannel) {
    m_LowAccel = &setUpEngineAudioSource(lowAccelClip.get());
    m_LowDecel = &setUpEngineAudioSource(lowDecelClip.get());
    m_HighDecel = &setUpEngineAudioSource(highDecelClip.get());
  }
  fadeInVolume = 0.0f;
  m_StartedSound = true;
  fadeIn = true;
}

void CarAudio::stopSound() {
  fadeIn = false;
  // Takes every source on this object, including any that were not created here. The references
  // are then cleared so none points at a removed source.
  for (AudioSource* source : gameObject().getComponents<AudioSource>()) scene().destroy(*source);
  m_LowAccel.reset();
  m_LowDecel.reset();
  m_HighAccel.reset();
  m_HighDecel.reset();
  sourceRef.reset();
  m_StartedSound = false;
}

void CarAudio::onUpdate() {
  // Gear-shift sound on every change of the gear label.
  if (shiftSource && m_CarController && gearText && gearText->text != gearCheck) {
    gearCheck = gearText->text;
    shiftSource->play();
  }

  if (AudioSource* last = sourceRef.get(); last && last->volume != 1.0f && fadeIn) {
    // Rises with frame time and stops at 1: a frame of 0.02 s adds 0.008.
    fadeInVolume = std::min(fadeInVolume + kFadeInRate * Time::deltaTime(), 1.0f);
    if (AudioSource* high = m_HighAccel.get()) high->volume = fadeInVolume;
  }

  // Only cars near the camera hold sources; exactly at the distance nothing changes.
  const GameObject* camera = mainCameraObject(scene());
  const float limit = maxRolloffDistance * maxRolloffDistance;
  // With no camera the squared distance is set above the limit, so the car counts as out of range
  // and its sources are removed. Squared values avoid a square root.
  const float d2 = camera ? (camera->transform().position() - transform().position()).sqrLength()
                          : limit * 2.0f + 1.0f;
  if (m_StartedSound && d2 > limit)
    stopSound();
  else if (!m_StartedSound && d2 < limit)
    startSound();
  if (!m_StartedSound) return;

  shapeSources(m_CarController->Revs(), m_CarController->AccelInput());
}

void CarAudio::shapeSources(float revs, float accelInput) {
  if (!m_StartedSound) return;
  // Blends linearly between the two pitches: at the defaults, revs of 0.5 give 3.5. The cap
  // matters when revs exceed 1, as 1.2 would otherwise give 7 instead of 6.
  const float pitch = std::min(lowPitchMin * (1.0f - revs) + lowPitchMax * revs, lowPitchMax);
  const float doppler = useDoppler ? dopplerLevel : 0.0f;
  AudioSource& highAcc = *m_HighAccel;
  // Must return before the references below are dereferenced, because this style creates only the
  // one source.
  if (engineSoundStyle == EngineAudioOptions::Simple) {
    highAcc.pitch = pitch * pitchMultiplier * highPitchMultiplier;
    highAcc.dopplerLevel = doppler;
    highAcc.volume = 1.0f;
    return;
  }
  AudioSource& lowAcc = *m_LowAccel;
  AudioSource& lowDec = *m_LowDecel;
  AudioSource& highDec = *m_HighDecel;
  lowAcc.pitch = lowDec.pitch = pitch * pitchMultiplier;
  // The high-revs loops get the extra factor, by default 0.25, so a pitch of 3.5 plays them at
  // 0.875.
  highAcc.pitch = highDec.pitch = pitch * highPitchMultiplier * pitchMultiplier;

  // Cross-fade: throttle on/off against low/high revs, each eased towards full.
  const float acc = std::fabs(accelInput);
  const float dec = 1.0f - acc;
  // The low and high loops trade places between revs of 0.2 and 0.8. At 0.5 with full throttle,
  // both on-throttle loops play at 0.75 of the fade-in gain and both off-throttle loops are
  // silent.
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
