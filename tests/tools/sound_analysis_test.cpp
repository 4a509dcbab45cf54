// The measurements the sound checks rest on, each shown catching the fault it is for.
#include "sound_analysis.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "biquad.h"
#include "rng.h"

namespace racer::synth {
namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr int kRate = 44100;

std::vector<float> sine(double hz, size_t frames, double amplitude = 0.5, double phase = 0.0) {
  std::vector<float> s(frames);
  for (size_t i = 0; i < frames; ++i) s[i] = float(amplitude * std::sin(kTwoPi * (hz * double(i) / kRate + phase)));
  return s;
}

TEST(LoopSeam, WholeCyclesJoinSmoothlyAndCutCyclesStep) {
  struct Case {
    double cyclesPerSecond;
    double phase;
    bool whole;
  };
  const Case cases[] = {{440.0, 0.0, true},   // seam on a zero crossing: the steepest step
                        {440.0, 0.25, true},  // seam on a crest
                        {3.0, 0.1, true},     // slow: tiny steps everywhere
                        {440.5, 0.1, false},  {440.25, 0.3, false}, {3.5, 0.1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cyclesPerSecond);
    const LoopSeam seam = SoundAnalysis::seam(sine(c.cyclesPerSecond, kRate, 0.5, c.phase));
    if (c.whole)
      EXPECT_LE(seam.jump, 1.5 * seam.typicalStep);
    else
      EXPECT_GT(seam.jump, 5.0 * seam.typicalStep);
  }
}

TEST(LoopSeam, PrimedFilteringKeepsANoiseLoopSeamless) {
  // Filtering a loop from silence leaves the filter's start-up at the front of the loop;
  // priming it with the loop's own end does not.
  std::vector<float> noise(kRate);
  Rng rng(3);
  for (float& v : noise) v = float(rng.bipolar() * 0.5);
  std::vector<float> plain = noise, primed = noise;
  Biquad::lowPass(kRate, 300.0).process(plain);
  Biquad::lowPass(kRate, 300.0).processLoop(primed);
  const LoopSeam a = SoundAnalysis::seam(plain), b = SoundAnalysis::seam(primed);
  EXPECT_GT(a.jump, 5.0 * a.typicalStep);
  EXPECT_LE(b.jump, 1.5 * b.typicalStep);
}

TEST(LoopSeam, LoopRmsReadsAcrossTheJoint) {
  // A loop faded out and in at its ends joins without a step but dips in level there.
  std::vector<float> s = sine(440.0, kRate);
  const size_t fade = kRate / 20;
  for (size_t i = 0; i < fade; ++i) {
    const float g = float(i) / float(fade);
    s[i] *= g;
    s[s.size() - 1 - i] *= g;
  }
  const double atSeam = SoundAnalysis::loopRms(s, -long(kRate / 40), kRate / 20);
  const double inside = SoundAnalysis::loopRms(s, kRate / 2, kRate / 20);
  EXPECT_LE(SoundAnalysis::seam(s).jump, SoundAnalysis::seam(s).typicalStep);
  EXPECT_LT(atSeam, 0.4 * inside);
  EXPECT_NEAR(inside, 0.5 / std::sqrt(2.0), 0.01);
}

TEST(Spectrum, FindsTheStrongestLineAndTheBrightness) {
  std::vector<float> s = sine(220.0, kRate, 0.4);
  const std::vector<float> upper = sine(1320.0, kRate, 0.2);
  Rng rng(5);
  for (size_t i = 0; i < s.size(); ++i) s[i] += upper[i] + float(0.02 * rng.bipolar());
  const Spectrum bands = SoundAnalysis::spectrum(s, kRate);
  EXPECT_NEAR(bands.peakFrequency(20.0, 5000.0), 220.0, 0.5);
  EXPECT_NEAR(bands.peakFrequency(500.0, 5000.0), 1320.0, 0.5);
  const double c = bands.centroid(100.0, 2000.0);
  EXPECT_GT(c, 220.0);
  EXPECT_LT(c, 1320.0);
  EXPECT_GT(bands.energy(200.0, 240.0), 3.0 * bands.energy(1300.0, 1340.0));
}

TEST(ToneSegments, SplitsBeepsAndNamesTheirPitch) {
  std::vector<float> s(kRate, 0.0f);
  struct Beep {
    double start, end, hz;
  };
  const Beep beeps[] = {{0.10, 0.25, 500.0}, {0.50, 0.62, 500.0}, {0.80, 0.98, 1000.0}};
  for (const Beep& b : beeps)
    for (auto i = size_t(b.start * kRate); i < size_t(b.end * kRate); ++i)
      s[i] = float(0.5 * std::sin(kTwoPi * b.hz * double(i) / kRate));
  const std::vector<ToneSegment> found = SoundAnalysis::toneSegments(s, kRate);
  ASSERT_EQ(found.size(), 3u);
  for (size_t k = 0; k < 3; ++k) {
    EXPECT_NEAR(found[k].start, beeps[k].start, 0.011);
    EXPECT_NEAR(found[k].end, beeps[k].end, 0.011);
    EXPECT_NEAR(found[k].frequency, beeps[k].hz, beeps[k].hz * 0.01);
  }
}

}  // namespace
}  // namespace racer::synth
