// Particle emitters: counting, the ring of live particles, emission while
// playing, and the restart when the object is activated again.
#include <gtest/gtest.h>

#include "data_test_support.h"
#include "platform/render/particle_simulation.h"
#include "platform/render/particle_system.h"
#include "platform/startup/standard_engine.h"

namespace racer::test {
namespace {

struct Particles : ::testing::Test {
  Particles() { registerDataTestTypes(); }
  StandardEngine engine{fixtureConfig()};
  // Declared after the engine because it is created from it; members initialise in declaration
  // order.
  Scene& scene = engine.newScene("Test");

  ParticleSystem& add(bool playOnAwake, float rate) {
    GameObject& o = scene.createObject("Smoke");
    // The object sleeps while the component is added and configured, so activation, which may
    // start playback, already sees the chosen playOnAwake and rate.
    o.setActive(false);
    auto& p = o.addComponent<ParticleSystem>();
    p.playOnAwake = playOnAwake;
    p.emissionRate = rate;
    o.setActive(true);
    return p;
  }
  void simulate(double seconds) {
    // Steps are 0.02 s long. Adding a half before the cut to int rounds to the nearest step, so
    // 0.2 s gives ten even if the quotient lands just below ten.
    for (int i = 0; i < int(seconds / 0.02 + 0.5); ++i) engine.step();
  }
};

TEST_F(Particles, EmitCountsAndTheRingDropsTheOldestWhenFull) {
  ParticleSystem& p = add(false, 0);
  p.maxParticles = 3;
  // Each particle's x records its emission number. Five go into a ring of three, leaving 2, 3 and
  // 4, with index 0 the oldest.
  for (int k = 0; k < 5; ++k) {
    p.transform().setPosition({float(k), 0, 0});
    p.emit(1);
  }
  EXPECT_EQ(p.emittedCount(), 5u);
  ASSERT_EQ(p.particleCount(), 3u);
  EXPECT_EQ(p.particle(0).position.x, 2.0f);  // particles 0 and 1 made room
  EXPECT_EQ(p.particle(2).position.x, 4.0f);
  p.clear();
  EXPECT_EQ(p.particleCount(), 0u);
  EXPECT_EQ(p.emittedCount(), 5u);
}

TEST_F(Particles, PlayingEmitsAtTheRateAndParticlesLiveTheirLifetime) {
  ParticleSystem& p = add(false, 10);
  p.startLifetime = 0.5f;
  p.startSpeed = 2;
  simulate(0.2);
  EXPECT_EQ(p.emittedCount(), 0u);  // not playing
  p.play();
  EXPECT_TRUE(p.isPlaying());
  simulate(1.0);
  // Ten per second for one second gives ten; the tolerance of one allows for where the steps fall.
  EXPECT_NEAR(double(p.emittedCount()), 10.0, 1.0);
  EXPECT_NEAR(double(p.particleCount()), 5.0, 1.0);  // half a second's worth alive
  const auto& oldest = p.particle(0);
  // At speed 2, an age of 0.4 s means z = 0.8.
  EXPECT_NEAR(oldest.position.z, oldest.age * 2.0f, 1e-4f);  // along the object's forward
  p.stop();
  const uint64_t emitted = p.emittedCount();
  // Longer than the 0.5 s lifetime, so particles alive at the stop must still age and expire.
  simulate(0.6);
  EXPECT_EQ(p.emittedCount(), emitted);
  EXPECT_EQ(p.particleCount(), 0u);
}

TEST_F(Particles, ReactivatingRestartsWithTheNewStartColour) {
  ParticleSystem& p = add(true, 50);
  EXPECT_TRUE(p.isPlaying());
  simulate(0.2);
  ASSERT_GT(p.particleCount(), 0u);
  EXPECT_EQ(p.particle(0).color, Color::white());

  // Deactivating drops the white particles, which is why every particle checked at the end can be
  // required to be blue.
  p.startColor = Color{0, 0, 1, 1};
  p.gameObject().setActive(false);
  EXPECT_FALSE(p.isPlaying());
  EXPECT_EQ(p.particleCount(), 0u);
  const uint64_t emitted = p.emittedCount();
  simulate(0.2);
  EXPECT_EQ(p.emittedCount(), emitted);  // inactive objects are not simulated

  p.gameObject().setActive(true);
  EXPECT_TRUE(p.isPlaying());
  simulate(0.1);
  ASSERT_GT(p.particleCount(), 0u);
  for (size_t k = 0; k < p.particleCount(); ++k) EXPECT_EQ(p.particle(k).color, (Color{0, 0, 1, 1}));
}

}  // namespace
}  // namespace racer::test
