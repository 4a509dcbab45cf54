/*
 * Emits particles into a ring buffer and retires them from its old end. simulate() advances the
 * clock, drops expired particles, then emits what the rate owes; positions are worked out from the
 * birth time only when particle() reads them. Activation and deactivation both empty the ring.
 */
#include "platform/render/particle_system.h"

#include <algorithm>

#include "platform/core/errors.h"
#include "platform/render/particle_simulation.h"
#include "platform/scene/game_object.h"
#include "platform/scene/reflect.h"
#include "platform/scene/scene.h"

namespace racer {

RACER_REFLECT_IMPL(ParticleSystem)

void ParticleSystem::play() {
  playing_ = true;
}

void ParticleSystem::stop() {
  playing_ = false;
  // Dropping the fraction keeps a later play() from starting with part of a particle already owed.
  emitDebt_ = 0.0f;
}

void ParticleSystem::clear() {
  head_ = 0;
  count_ = 0;
}

ParticleSystem::Particle ParticleSystem::view(const Stored& s) const {
  Particle p;
  p.age = float(clock_ - s.born);
  p.position = s.origin + s.velocity * p.age;
  p.velocity = s.velocity;
  p.lifetime = s.lifetime;
  p.size = s.size;
  p.color = s.color;
  return p;
}

ParticleSystem::Particle ParticleSystem::particle(size_t i) const {
  RACER_ASSERT(i < count_);
  // The live range may wrap: with 4 slots and head_ 3, particle 2 is in slot (3 + 2) % 4 = 1.
  return view(ring_[(head_ + i) % ring_.size()]);
}

void ParticleSystem::spawnOne() {
  // Counted before the capacity check, so emittedCount() rises even when maxParticles is 0.
  ++emitted_;
  const size_t capacity = size_t(std::max(0, maxParticles));
  if (capacity == 0) return;
  if (ring_.size() != capacity) {
    // The cap changed (or this is the first particle): keep the newest that still fit.
    std::vector<Stored> next;
    next.reserve(capacity);
    size_t keep = std::min(count_, capacity);
    for (size_t i = count_ - keep; i < count_; ++i)
      next.push_back(ring_[(head_ + i) % ring_.size()]);
    // Pads with unused slots, since the ring size serves as the modulus and must equal the
    // capacity.
    next.resize(capacity);
    ring_ = std::move(next);
    head_ = 0;
    count_ = keep;
  }
  Stored p;
  p.origin = transform().position();
  p.velocity = transform().forward() * startSpeed;
  p.lifetime = std::max(startLifetime, 0.0f);
  p.born = clock_;
  p.expires = clock_ + double(p.lifetime);
  p.size = startSize;
  p.color = startColor;
  if (count_ == ring_.size()) {  // full: the oldest makes room
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  ring_[(head_ + count_) % ring_.size()] = p;
  ++count_;
}

void ParticleSystem::emit(int count) {
  for (int k = 0; k < count; ++k) spawnOne();
}

void ParticleSystem::simulate(float dt) {
  if (dt <= 0.0f) return;
  clock_ += double(dt);
  // Particles leave in emission order; one that outlives an older one waits for it.
  while (count_ > 0 && clock_ >= ring_[head_].expires) {
    head_ = (head_ + 1) % ring_.size();
    --count_;
  }
  if (playing_ && emissionRate > 0.0f) {
    emitDebt_ += emissionRate * dt;
    // Only whole particles are emitted and the rest carries over: 20 per second at 0.016 s adds
    // 0.32 a frame, so the fourth frame reaches 1.28, emits one and keeps 0.28.
    int due = int(emitDebt_);
    emitDebt_ -= float(due);
    emit(due);
  }
}

void ParticleSystem::onCreate() {
  scene().system<ParticleSimulation>().add(*this);
}

void ParticleSystem::onActivated() {
  clear();
  emitDebt_ = 0.0f;
  playing_ = playOnAwake;
}

void ParticleSystem::onDeactivated() {
  stop();
  clear();
}

}  // namespace racer
