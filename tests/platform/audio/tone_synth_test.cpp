/*
 * Renders tones and checks their length, pitch, envelope and channel layout from the samples
 * alone, then checks which waveform names parse.
 */
#include "tone_synth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace racer::synth {
namespace {

int zeroCrossings(const std::vector<float>& s) {
  int n = 0;
  // Zero counts as non-negative, so -0.1, 0, 0.1 is one crossing, not two.
  for (size_t i = 1; i < s.size(); ++i) n += (s[i - 1] < 0) != (s[i] < 0);
  return n;
}

TEST(ToneSynth, RendersTheAskedLengthPitchAndEnvelope) {
  ToneSettings s;
  s.frequency = 100.0f;
  s.seconds = 1.0f;
  s.sampleRate = 8000;
  s.amplitude = 0.5f;
  s.attack = 0.1f;
  s.release = 0.1f;
  auto out = ToneSynth::render(s);
  ASSERT_EQ(out.size(), 8000u);
  EXPECT_NEAR(zeroCrossings(out), 200, 2);  // two per cycle
  // Attack and release take 800 samples each, leaving 6400 at full level for the peak to show.
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::abs(v));
  EXPECT_LE(peak, 0.5f);
  EXPECT_GT(peak, 0.49f);
  EXPECT_FLOAT_EQ(out.front(), 0.0f);
  EXPECT_NEAR(out.back(), 0.0f, 1e-6f);

  s.endFrequency = 300.0f;  // a sweep has more cycles
  EXPECT_GT(zeroCrossings(ToneSynth::render(s)), 300);
  s.channels = 2;
  auto stereo = ToneSynth::render(s);
  ASSERT_EQ(stereo.size(), 16000u);
  // Samples 2000 and 2001 are the two channels of frame 1000.
  EXPECT_EQ(stereo[2001], stereo[2000]);
}

TEST(ToneSynth, WaveformNames) {
  Waveform w;
  EXPECT_TRUE(parseWaveform("noise", w));
  EXPECT_EQ(w, Waveform::Noise);
  EXPECT_FALSE(parseWaveform("Sine", w));
  EXPECT_FALSE(parseWaveform("", w));
}

}  // namespace
}  // namespace racer::synth
