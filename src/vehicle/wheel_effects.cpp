#include "vehicle/wheel_effects.h"

#include "platform/audio/audio_source.h"
#include "platform/physics/wheel_collider.h"
#include "platform/scene/game_object.h"

namespace racer {

void WheelEffects::onStart() { findParts(); }

void WheelEffects::findParts() {
  if (partsFound_) return;
  partsFound_ = true;
  m_WheelCollider = getComponent<WheelCollider>();
  m_AudioSource = getComponent<AudioSource>();
  playingAudio_ = false;
}

void WheelEffects::EmitTyreSmoke() {
  ++smokeEmitted_;
  if (!skidding_) {
    skidding_ = true;
    ++skidTrailsStarted_;
  }
}

void WheelEffects::PlayAudio() {
  findParts();  // the drive model may call before this behaviour's own start-up ran
  if (AudioSource* source = m_AudioSource.get()) {
    if (!source->enabled()) return;
    source->play();
  }
  playingAudio_ = true;
}

void WheelEffects::StopAudio() {
  if (AudioSource* source = m_AudioSource.get()) source->stop();
  playingAudio_ = false;
}

void WheelEffects::EndSkidTrail() { skidding_ = false; }

}  // namespace racer
