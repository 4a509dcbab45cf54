#include "platform/audio/audio_system.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/silent_backend.h"
#include "platform/core/log.h"
#include "platform/scene/scene.h"

namespace racer {
namespace {

using AudioSystemTest = testing::AudioFixture;

TEST(AudioDistance, AttenuationTable) {
  struct Case {
    AudioRolloff rolloff;
    float distance;
    float expected;
  } cases[] = {
      // min 2 m, max 20 m
      {AudioRolloff::Logarithmic, 0.0f, 1.0f},  // inside min
      {AudioRolloff::Logarithmic, 2.0f, 1.0f},  // at min
      {AudioRolloff::Logarithmic, 4.0f, 0.5f},  // between: min / d
      {AudioRolloff::Logarithmic, 10.0f, 0.2f},
      {AudioRolloff::Logarithmic, 20.0f, 0.1f},   // at max
      {AudioRolloff::Logarithmic, 100.0f, 0.1f},  // beyond max: held at the max value
      {AudioRolloff::Linear, 1.0f, 1.0f},
      {AudioRolloff::Linear, 2.0f, 1.0f},
      {AudioRolloff::Linear, 11.0f, 0.5f},
      {AudioRolloff::Linear, 20.0f, 0.0f},
      {AudioRolloff::Linear, 1000.0f, 0.0f},  // beyond max: silent
      {AudioRolloff::Linear, INFINITY, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.rolloff)) + " at " + std::to_string(c.distance));
    EXPECT_NEAR(AudioSystem::distanceGain(c.rolloff, c.distance, 2.0f, 20.0f), c.expected, 1e-6f);
  }
  // Degenerate ranges stay finite: max below min, min 0.
  EXPECT_FLOAT_EQ(AudioSystem::distanceGain(AudioRolloff::Linear, 5.0f, 10.0f, 1.0f), 1.0f);
  EXPECT_TRUE(
      std::isfinite(AudioSystem::distanceGain(AudioRolloff::Logarithmic, 0.0f, 0.0f, 5.0f)));
}

TEST_F(AudioSystemTest, GainAtTheListenerFollowsDistanceBlendVolumeAndMute) {
  ears.transform().setPosition({10, 0, 0});
  AudioSource& s = makeSource(oneSecond, true, {10, 0, 20});  // 20 m ahead of the listener
  s.minDistance = 5.0f;
  s.volume = 0.5f;
  struct Case {
    float blend;
    bool mute;
    float master;
    float expected;
  } cases[] = {
      {1.0f, false, 1.0f, 0.5f * 0.25f},                  // fully 3D: volume × min / d
      {0.0f, false, 1.0f, 0.5f},                          // 2D: no attenuation
      {0.5f, false, 1.0f, 0.5f * (0.5f + 0.5f * 0.25f)},  // half way
      {1.0f, true, 1.0f, 0.0f},
      {0.0f, false, 0.5f, 0.25f},  // master volume
  };
  for (const Case& c : cases) {
    s.spatialBlend = c.blend;
    s.mute = c.mute;
    audio.settings().masterVolume = c.master;
    engine.step();
    const AudioVoice* v = audio.voiceOf(s);
    ASSERT_NE(v, nullptr);
    EXPECT_NEAR(v->gain, c.expected, 1e-5f) << "blend " << c.blend << " mute " << c.mute;
  }
}

TEST_F(AudioSystemTest, VoicesArePlacedInTheListenersFrame) {
  ears.transform().setRotation(Quat::euler(0, 90, 0));  // facing +x
  const Vec3 ahead = ears.transform().forward();
  AudioSource& s = makeSource(oneSecond, true, ahead * 7.0f);
  engine.step();
  const AudioVoice* v = audio.voiceOf(s);
  ASSERT_NE(v, nullptr);
  EXPECT_NEAR(v->listenerSpacePosition.x, 0.0f, 1e-4f);
  EXPECT_NEAR(v->listenerSpacePosition.z, 7.0f, 1e-4f);
  EXPECT_TRUE(audio.lastMix().hasListener);

  // The first listener on an active object is the one heard from.
  GameObject& spare = scene.createObject("Spare ears");
  spare.transform().setPosition({0, 0, -100});
  auto& second = spare.addComponent<AudioListener>();
  EXPECT_EQ(audio.listener(), ears.getComponent<AudioListener>());
  ears.setActive(false);
  EXPECT_EQ(audio.listener(), &second);
  engine.step();
  EXPECT_EQ(audio.lastMix().listenerPosition, (Vec3{0, 0, -100}));
}

TEST_F(AudioSystemTest, NoListenerMeansSilenceAndOneWarning) {
  scene.destroy(ears);
  engine.step();
  LogCapture log;
  AudioSource& s = makeSource(oneSecond, true);
  s.spatialBlend = 0.0f;
  engine.step();
  engine.step();
  ASSERT_NE(audio.voiceOf(s), nullptr);
  EXPECT_FLOAT_EQ(audio.voiceOf(s)->gain, 0.0f);
  EXPECT_TRUE(s.isPlaying());
  int warnings = 0;
  for (const auto& l : log.lines()) warnings += l.tag == "audio" && l.level == LogLevel::Warning;
  EXPECT_EQ(warnings, 1);
}

TEST_F(AudioSystemTest, DopplerRaisesApproachingAndLowersReceding) {
  const Vec3 toListener{0, 0, -1};  // listener lies towards -z from the source
  struct Case {
    Vec3 sourceVelocity;
    Vec3 listenerVelocity;
    float level;
    int sign;  // of pitch - 1
  } cases[] = {
      {{0, 0, -30}, {}, 1.0f, +1},  // source approaching
      {{0, 0, 30}, {}, 1.0f, -1},   // source receding
      {{}, {0, 0, 30}, 1.0f, +1},   // listener approaching
      {{}, {0, 0, -30}, 1.0f, -1},  // listener receding
      {{30, 0, 0}, {}, 1.0f, 0},    // passing sideways
      {{0, 0, -30}, {}, 0.0f, 0},   // Doppler off for this source
  };
  for (const Case& c : cases) {
    const float p =
        audio.dopplerPitch(toListener * 10.0f, c.sourceVelocity, c.listenerVelocity, c.level);
    if (c.sign == 0) {
      EXPECT_NEAR(p, 1.0f, 1e-5f);
    } else {
      EXPECT_GT((p - 1.0f) * float(c.sign), 0.05f) << p;
    }
  }
  // 30 m/s straight at a still listener: c / (c - v).
  EXPECT_NEAR(audio.dopplerPitch(toListener, {0, 0, -30}, {}, 1.0f), 343.3f / (343.3f - 30.0f),
              1e-4f);
  // Faster than sound stays within the clamp.
  EXPECT_LE(audio.dopplerPitch(toListener, {0, 0, -1000}, {}, 1.0f),
            audio.settings().maxDopplerPitch);

  // In the model: a source driving at the listener plays sharp.
  AudioSource& s = makeSource(oneSecond, true, {0, 0, 100});
  s.loop = true;
  for (int i = 0; i < 5; ++i) {
    s.transform().setPosition(s.transform().position() + Vec3{0, 0, -0.6f});  // 30 m/s
    engine.step();
  }
  ASSERT_NE(audio.voiceOf(s), nullptr);
  EXPECT_NEAR(audio.voiceOf(s)->pitch, 343.3f / (343.3f - 30.0f), 1e-3f);
}

TEST_F(AudioSystemTest, SourcesSharingAnObjectEachGetTheirOwnVoice) {
  // A car's engine layers sit on one object with their own volume, Doppler level, blend and
  // rolloff; another car's source sits between them in the list. Each voice is exactly what
  // the formulas at the top of audio_system.h give for that source alone.
  ears.transform().setPosition({3, 0, -4});
  ears.transform().setRotation(Quat::euler(0, 30, 0));
  GameObject& car = scene.createObject("Car");
  car.transform().setPosition({0, 0, 60});
  car.setActive(false);
  struct Layer {
    float volume, dopplerLevel, spatialBlend, pitch;
    AudioRolloff rolloff;
    bool mute;
  } layers[] = {
      {0.8f, 1.0f, 1.0f, 1.0f, AudioRolloff::Logarithmic, false},
      {0.3f, 1.0f, 1.0f, 1.5f, AudioRolloff::Linear, false},
      {0.5f, 0.0f, 1.0f, 1.0f, AudioRolloff::Logarithmic, false},  // no Doppler
      {0.6f, 1.0f, 0.4f, 0.7f, AudioRolloff::Logarithmic, false},  // partly 2D
      {0.9f, 2.0f, 1.0f, 1.0f, AudioRolloff::Logarithmic, true},   // muted
  };
  std::vector<AudioSource*> sources;
  for (const Layer& l : layers) {
    auto& s = car.addComponent<AudioSource>();
    s.clip.set(oneSecond);
    s.loop = true;
    s.volume = l.volume;
    s.dopplerLevel = l.dopplerLevel;
    s.spatialBlend = l.spatialBlend;
    s.pitch = l.pitch;
    s.rolloff = l.rolloff;
    s.mute = l.mute;
    s.maxDistance = 100.0f;
    sources.push_back(&s);
  }
  car.setActive(true);
  AudioSource& other = makeSource(oneSecond, true, {-20, 0, 10}, "Other car");
  other.loop = true;
  AudioSource& paused = car.addComponent<AudioSource>();
  paused.clip.set(oneSecond);
  paused.loop = true;
  paused.pause();
  // Sources on the car after the other car's one.
  auto& late = car.addComponent<AudioSource>();
  late.clip.set(oneSecond);
  late.loop = true;
  late.volume = 0.4f;
  late.play();
  sources.push_back(&late);

  const Vec3 listener = ears.transform().position();
  const Quat toListenerSpace = Quat::inverse(ears.transform().rotation());
  Vec3 last = car.transform().position();
  for (int i = 0; i < 5; ++i) {
    car.transform().setPosition(last + Vec3{0.1f * float(i), 0, -0.6f});
    other.transform().setPosition(other.transform().position() + Vec3{0.5f, 0, 0});
    engine.step();
    const Vec3 here = car.transform().position();
    const float dt = float(audio.lastMix().frameSeconds);
    for (size_t k = 0; k < sources.size(); ++k) {
      SCOPED_TRACE("frame " + std::to_string(i) + " source " + std::to_string(k));
      const AudioSource& s = *sources[k];
      const AudioVoice* v = audio.voiceOf(s);
      ASSERT_NE(v, nullptr);
      const Vec3 local = toListenerSpace * (here - listener);
      EXPECT_EQ(v->listenerSpacePosition, local);
      EXPECT_EQ(v->worldPosition, here);
      const float blend = s.spatialBlend;
      const float att =
          AudioSystem::distanceGain(s.rolloff, local.length(), s.minDistance, s.maxDistance);
      EXPECT_EQ(v->gain, s.mute ? 0.0f : s.volume * ((1.0f - blend) + blend * att));
      // A source's velocity comes from its position in the frame before.
      const Vec3 velocity = i > 0 ? (here - last) / dt : Vec3{};
      const float doppler =
          s.mute ? 1.0f : audio.dopplerPitch(listener - here, velocity, {}, s.dopplerLevel * blend);
      EXPECT_EQ(v->pitch, s.effectivePitch() * doppler);
    }
    EXPECT_EQ(audio.voiceOf(paused), nullptr);
    EXPECT_EQ(audio.lastMix().voices.size(), sources.size() + 1);
    last = here;
  }
  // Sharp while driving at the listener, except the layer without Doppler.
  EXPECT_GT(audio.voiceOf(*sources[0])->pitch, 1.0f);
  EXPECT_EQ(audio.voiceOf(*sources[2])->pitch, 1.0f);
}

TEST_F(AudioSystemTest, HeadlessEnginesStaySilentAndFeedTheBackend) {
  EXPECT_STREQ(audio.backend().name(), "silent");
  auto* silent = dynamic_cast<SilentBackend*>(&audio.backend());
  ASSERT_NE(silent, nullptr);
  const uint64_t before = silent->frames();
  engine.step();
  EXPECT_EQ(silent->frames(), before + 1);
}

TEST_F(AudioSystemTest, RenderOfflineRecordsWhatTheSceneSounds) {
  AudioSource& s = makeSource(nullptr, false);
  s.clip.set(engine.assets().add("half", testing::flatClip(0.5, 0.5f, 8000)));
  s.spatialBlend = 0.0f;
  s.play();
  std::vector<float> out = audio.renderOffline(1.0, 8000);
  ASSERT_EQ(out.size(), size_t(8000 * 2));
  auto level = [&](double from, double to) {
    double sum = 0;
    size_t n = 0;
    for (size_t i = size_t(from * 8000) * 2; i < size_t(to * 8000) * 2; ++i, ++n)
      sum += std::abs(out[i]);
    return sum / double(n);
  };
  EXPECT_NEAR(level(0.05, 0.45), 0.5, 1e-3);  // the clip, both channels, unity gain
  EXPECT_NEAR(level(0.55, 1.0), 0.0, 1e-6);   // then silence
  EXPECT_STREQ(audio.backend().name(), "silent") << "the back end is put back";
}

}  // namespace
}  // namespace racer
