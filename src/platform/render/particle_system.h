#pragma once
// ParticleSystem: a particle emitter on a scene object (exhaust smoke, tyre
// smoke, neon underglow). It holds the emitter's settings and a small ring of
// live particles that the renderer draws; ParticleSimulation (one per scene)
// ages and moves them once per frame.
//
// Scene file: {"type": "ParticleSystem", "startColor": [r, g, b, a], "startSize": 0.5,
//              "startLifetime": 1, "startSpeed": 2, "emissionRate": 20,
//              "playOnAwake": true, "maxParticles": 100}
//
// Activating the object (again) restarts the emitter: live particles are dropped and,
// with playOnAwake, it plays again, so a start colour changed meanwhile shows at once.
// Deactivating it stops and clears it.
#include <cstdint>
#include <span>
#include <vector>

#include "platform/math/color.h"
#include "platform/math/vec3.h"
#include "platform/scene/component.h"

namespace racer {

class ParticleSystem : public Component {
 public:
  struct Particle {
    Vec3 position;       ///< world space (m)
    Vec3 velocity;       ///< world space (m/s)
    float age = 0;       ///< seconds since emission
    float lifetime = 0;  ///< seconds it lives in all
    float size = 0;      ///< diameter (m)
    Color color;         ///< colour at emission
  };

  Color startColor = Color::white();  ///< colour of new particles
  float startSize = 1.0f;             ///< diameter of new particles (m, >= 0)
  float startLifetime = 5.0f;         ///< how long a particle lives (s, > 0)
  float startSpeed = 5.0f;            ///< speed of new particles along the object's forward (m/s)
  float emissionRate = 10.0f;         ///< particles emitted per second while playing (>= 0)
  bool playOnAwake = true;            ///< start playing when the object becomes active
  bool additive = false;              ///< particles add light (a glow; black shows nothing)
                                      ///< instead of covering what lies behind them (smoke)
  int32_t maxParticles = 1000;        ///< live particles kept at most (>= 0); the oldest go first

  void play();
  /// Stops emitting; live particles finish their lives.
  void stop();
  bool isPlaying() const { return playing_; }
  /// Emits `count` particles now, playing or not.
  void emit(int count);
  /// Drops every live particle (the emitted count stays).
  void clear();

  /// Particles emitted since the component was created (by emit and by the emission rate).
  uint64_t emittedCount() const { return emitted_; }
  /// Number of live particles.
  size_t particleCount() const { return count_; }
  /// Live particle `i`, 0 = the oldest, as it is now.
  Particle particle(size_t i) const;

  /// Ages the live particles and emits at emissionRate while playing (ParticleSimulation
  /// calls it once per frame). A particle flies straight at its speed: where it is follows
  /// from where and when it was emitted, so nothing is worked out for it until it is read.
  void simulate(float dt);

  void onCreate() override;
  void onActivated() override;
  void onDeactivated() override;

  template <class V>
  void reflect(V& v) {
    v("startColor", startColor)("startSize", startSize)("startLifetime", startLifetime)(
        "startSpeed", startSpeed)("emissionRate", emissionRate)("playOnAwake", playOnAwake)(
        "maxParticles", maxParticles)("additive", additive);
  }
  RACER_REFLECT()

 private:
  void spawnOne();

  struct Stored {
    Vec3 origin;     // where it was emitted (world space, m)
    Vec3 velocity;   // world space (m/s)
    double expires;  // clock_ when its lifetime is over (s)
    double born;     // clock_ when it was emitted (s)
    float lifetime;
    float size;
    Color color;
  };
  Particle view(const Stored& p) const;

  std::vector<Stored> ring_;  // grows up to maxParticles, then reused
  double clock_ = 0.0;        // seconds simulated since the component was made
  size_t head_ = 0;           // index of the oldest live particle
  size_t count_ = 0;
  uint64_t emitted_ = 0;
  float emitDebt_ = 0.0f;  // fraction of a particle owed by the emission rate
  bool playing_ = false;
};

}  // namespace racer
