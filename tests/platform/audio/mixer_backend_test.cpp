/*
 * Feeds the mixer hand-built frames and checks single output samples. A test makes voices that
 * point at a clip, wraps them in a mix and submits it, which adds that frame's span of 8000 Hz
 * interleaved stereo to the recording. Samples are looked up by output time, which drifts from
 * clip time once pitch or a pause comes in.
 */
#include "platform/audio/mixer_backend.h"

#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_support.h"
#include "platform/audio/wav_file.h"

namespace racer {
namespace {

constexpr int kRate = 1000;

struct MixerFixture : ::testing::Test {
  MixerBackend mixer{8000};
  std::unique_ptr<AudioClip> ramp = [] {
    // A stereo ramp: left rises 0..1 over one second, right is constant -0.25.
    std::vector<float> s;
    for (int i = 0; i < kRate; ++i) {
      // The left level equals the clip position in seconds, so an output of 0.15 means the mixer
      // was reading 0.15 s into the clip.
      s.push_back(float(i) / kRate);
      s.push_back(-0.25f);
    }
    return AudioClip::fromSamples(std::move(s), kRate, 2);
  }();

  // Only the scaled length follows `rate`: 0.1 s at rate 0 gives a scaled length of 0 while the
  // unscaled one stays 0.1 s.
  AudioMix frame(std::vector<AudioVoice> voices, double seconds = 0.02, float rate = 1.0f) {
    AudioMix m;
    m.frameSeconds = seconds * rate;
    m.unscaledSeconds = seconds;
    m.timeRate = rate;
    m.voices = std::move(voices);
    return m;
  }
  // `timeAtEnd` is the clip position at the end of the frame, so a first 20 ms frame at pitch 1
  // passes 0.02.
  AudioVoice voice(double timeAtEnd, float pitch = 1.0f, float blend = 0.0f) {
    AudioVoice v;
    v.id = 7;
    v.clip = ramp.get();
    v.time = timeAtEnd;
    v.pitch = pitch;
    v.spatialBlend = blend;
    return v;
  }
  float left(double seconds) const { return mixer.samples().at(size_t(seconds * 8000) * 2); }
  float right(double seconds) const { return mixer.samples().at(size_t(seconds * 8000) * 2 + 1); }
};

TEST_F(MixerFixture, TwoDimensionalVoicesPlayTheirChannelsAtPitch) {
  // 10 frames of 20 ms at pitch 1, then 10 at pitch 2.
  for (int i = 1; i <= 10; ++i) mixer.submit(frame({voice(0.02 * i)}));
  for (int i = 1; i <= 10; ++i) mixer.submit(frame({voice(0.2 + 0.04 * i, 2.0f)}));
  ASSERT_EQ(mixer.samples().size(), size_t(0.4 * 8000 * 2));
  EXPECT_NEAR(left(0.1), 0.1f, 2e-3f);
  EXPECT_NEAR(right(0.1), -0.25f, 1e-6f);
  EXPECT_NEAR(left(0.3), 0.2f + 2 * 0.1f, 2e-3f);  // twice as fast through the clip
}

TEST_F(MixerFixture, ThreeDimensionalVoicesArePannedWithConstantPower) {
  // The squared factors add up to 2 in each row: 1 + 1 ahead, 0 + 2 at either side.
  struct Case {
    Vec3 where;
    float left, right;
  } cases[] = {
      {{0, 0, 5}, 1.0f, 1.0f},          // ahead: centre, unity
      {{5, 0, 0}, 0.0f, 1.41421356f},   // hard right
      {{-5, 0, 0}, 1.41421356f, 0.0f},  // hard left
  };
  auto flat = testing::flatClip(1.0, 0.5f, kRate);
  for (const Case& c : cases) {
    MixerBackend m(8000);
    AudioVoice v = voice(0.02, 1.0f, 1.0f);
    v.clip = flat.get();
    v.listenerSpacePosition = c.where;
    m.submit(frame({v}));
    EXPECT_NEAR(m.samples()[100], 0.5f * c.left, 1e-4f);
    EXPECT_NEAR(m.samples()[101], std::min(1.0f, 0.5f * c.right), 1e-4f);
  }
}

TEST_F(MixerFixture, PauseAndTimeScaleGiveSilenceWithoutLosingThePlace) {
  // Output 0 to 0.1 s plays, 0.1 to 0.2 s is held, and 0.2 to 0.3 s plays clip time 0.1 to 0.2 s.
  mixer.submit(frame({voice(0.1)}, 0.1));
  AudioMix held = frame({voice(0.1)}, 0.1, 0.0f);
  held.paused = true;
  mixer.submit(held);
  mixer.submit(frame({voice(0.2)}, 0.1));
  EXPECT_NEAR(left(0.15), 0.0f, 1e-6f);
  EXPECT_NEAR(left(0.25), 0.15f, 2e-3f);  // carries on from 0.1 s into the clip
}

TEST_F(MixerFixture, GainChangesAreRampedAndRecordingsWrite) {
  AudioVoice v = voice(0.02);
  v.gain = 1.0f;
  mixer.submit(frame({v}));
  v.time = 0.04;
  v.gain = 0.0f;
  mixer.submit(frame({v}));
  // The drop to 0 is spread over the second frame: half way it is about half.
  EXPECT_NEAR(std::abs(right(0.03)), 0.125f, 0.01f);
  // This reads output frame 319, the last of the 320 rendered, where the ramp has all but reached
  // 0.
  EXPECT_NEAR(right(0.0399), 0.0f, 0.01f);

  testing::TempDir dir;
  ASSERT_TRUE(mixer.writeTo(dir.path() / "take.wav"));
  auto r = readWav(dir.path() / "take.wav");
  ASSERT_TRUE(r) << r.message();
  EXPECT_EQ(r->channels, 2);
  EXPECT_EQ(r->samples.size(), mixer.samples().size());
}

}  // namespace
}  // namespace racer
