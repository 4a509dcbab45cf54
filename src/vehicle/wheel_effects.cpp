#include "vehicle/wheel_effects.h"

#include "platform/audio/audio_source.h"
#include "platform/core/log.h"
#include "platform/physics/wheel_collider.h"
#include "platform/render/particle_system.h"
#include "platform/scene/game_object.h"
#include "platform/scene/object_template.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"
#include "platform/scene/transform.h"
#include "vehicle/skid_trail.h"

namespace racer {

RACER_REFLECT_IMPL(WheelEffects)

Ref<GameObject> WheelEffects::skidTrailsDetachedParent;

void WheelEffects::onStart() {
  findParts();
  detachedHolder();
}

void WheelEffects::findParts() {
  if (partsFound_) return;  // the drive model may call before this behaviour's own start-up ran
  partsFound_ = true;
  // One emitter per car, wherever it sits in the car's hierarchy.
  skidParticles = transform().root().gameObject().getComponentInChildren<ParticleSystem>();
  if (ParticleSystem* smoke = skidParticles.get())
    smoke->stop();  // it emits only on demand
  else
    Log::warning("vehicle", " no particle system found on car to generate smoke particles");
  wheel_ = getComponent<WheelCollider>();
  audioSource_ = getComponent<AudioSource>();
  playingAudio_ = false;
}

GameObject& WheelEffects::detachedHolder() {
  GameObject* holder = skidTrailsDetachedParent.get();
  // The reference is static and can still point into another scene, so the holder's scene is
  // compared as well as its existence.
  if (!holder || &holder->scene() != &scene()) {
    holder = &scene().createObject(kDetachedHolderName);
    skidTrailsDetachedParent = holder;
  }
  return *holder;
}

GameObject* WheelEffects::currentSkidTrail() const {
  return skidTrail_.get();
}

void WheelEffects::emitTyreSmoke() {
  findParts();
  ++smokeEmitted_;
  // A simulation-only run draws nothing: the counts go on, the smoke and the mark are left out.
  const bool drawn = !context().simulationOnly();
  if (ParticleSystem* smoke = drawn ? skidParticles.get() : nullptr) {
    const float radius = wheel_ ? wheel_->radius : 0.0f;
    smoke->transform().setPosition(transform().position() - transform().up() * radius);
    smoke->emit(1);
  }
  if (!skidding_) {
    if (drawn) startSkidTrail();
    else startUnseenSkid();
  }
}

void WheelEffects::startUnseenSkid() {
  skidding_ = true;
  ++skidTrailsStarted_;
}

void WheelEffects::startSkidTrail() {
  skidding_ = true;
  ++skidTrailsStarted_;
  ObjectTemplate* prefab = skidTrailPrefab.get();
  if (!prefab) return;
  const Transform& source = prefab->root().transform();
  const float radius = wheel_ ? wheel_->radius : 0.0f;
  // A finished mark of the same template is handed on rather than a new copy made.
  if (GameObject* spare = SkidTrail::takeSpare(scene(), prefab->root().handle())) {
    Transform& t = spare->transform();
    t.setParent(&transform(), false);
    t.setLocalRotation(source.localRotation());
    t.setLocalScale(source.localScale());
    t.setLocalPosition(Vec3{0.0f, -radius, 0.0f});
    spare->setActive(true);
    skidTrail_ = spare;
    return;
  }
  GameObject& mark = scene().instantiate(*prefab, &gameObject());
  mark.transform().setLocalPosition(Vec3{0.0f, -radius, 0.0f});
  if (SkidTrail* trail = mark.getComponent<SkidTrail>()) trail->setSource(prefab->root().handle());
  skidTrail_ = &mark;
}

void WheelEffects::endSkidTrail() {
  if (!skidding_) return;
  skidding_ = false;
  GameObject* mark = skidTrail_.get();
  skidTrail_.reset();
  if (!mark) return;
  // Keep its place in the world, so the mark stays where it was laid.
  mark->transform().setParent(&detachedHolder().transform(), true);
  if (SkidTrail* trail = mark->getComponent<SkidTrail>())
    trail->finishWithin(kDetachedMarkLifetime);
  else
    scene().destroy(*mark, kDetachedMarkLifetime);
}

void WheelEffects::playAudio() {
  findParts();
  if (AudioSource* source = audioSource_.get()) {
    if (!source->enabled()) return;
    source->play();
  }
  playingAudio_ = true;
}

void WheelEffects::stopAudio() {
  if (AudioSource* source = audioSource_.get()) source->stop();
  playingAudio_ = false;
}

}  // namespace racer
