// The engine loops: tonal at the firing frequency, rising with the revs, rough rather
// than a bare buzz, and brighter on the throttle than off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "engine_styles.h"
#include "sound_analysis.h"

namespace racer::synth {
namespace {

// Renders each engine loop on first request and then measures it: length and revs against the
// loop's own figures, a spectral line at the firing frequency, likeness from one engine cycle to
// the next, and loudness and brightness on the throttle against off it. The tests walk through
// every style and fetch their loops here. The static map is keyed by loop name, so a loop is
// rendered once however many tests read it, and two loops must not share a name. The returned
// references stay valid because inserting into a std::map moves no existing element.
const EngineLoop& loopOf(const EngineStyle& style, bool high, bool on) {
  static std::map<std::string, EngineLoop> cache;
  const std::string name = EngineStyles::loopName(style, high, on);
  auto it = cache.find(name);
  if (it == cache.end()) it = cache.emplace(name, EngineSynth::render(EngineStyles::loopSettings(style, high, on))).first;
  return it->second;
}

constexpr int kRate = 44100;

/// Correlation of the loop with itself one engine cycle (two crank turns) later: the
/// pattern of firings repeats each cycle. Fractional lag, read as a loop.
double correlationOneCycleApart(const EngineLoop& loop) {
  const std::vector<float>& s = loop.samples;
  // One cycle need not be a whole number of samples. At 8 cycles a second the lag is 44100 / 8 =
  // 5512.5, so whole is 5512, frac is 0.5 and the delayed value lies midway between two samples.
  const double lag = kRate / loop.cycleHz;
  const auto whole = size_t(lag);
  const double frac = lag - double(whole);
  double xy = 0.0, xx = 0.0;
  for (size_t i = 0; i < s.size(); ++i) {
    // The modulo carries the delayed read past the end back to the front, so the last cycle is
    // compared with the first and every sample counts.
    const double a = s[(i + whole) % s.size()], b = s[(i + whole + 1) % s.size()];
    xy += double(s[i]) * (a + (b - a) * frac);
    xx += double(s[i]) * double(s[i]);
  }
  // Dividing by the loop's own energy makes the result independent of level: near 1 for an exact
  // repeat, near 0 for unrelated noise.
  return xy / xx;
}

struct Loop {
  bool high, on;
};
constexpr Loop kLoops[] = {{false, true}, {false, false}, {true, true}, {true, false}};

TEST(EngineSounds, ThereAreThreeCharactersWithWholeCycleLoopsNearTheirRevs) {
  ASSERT_EQ(EngineStyles::all().size(), 3u);
  for (const EngineStyle& style : EngineStyles::all())
    for (const Loop& l : kLoops) {
      SCOPED_TRACE(EngineStyles::loopName(style, l.high, l.on));
      const EngineLoop& loop = loopOf(style, l.high, l.on);
      // Samples times cycles per second over the rate must give the whole cycle count, or the
      // firing pattern would break at the joint. For example, 20 cycles at 10 Hz take 88200
      // samples.
      EXPECT_NEAR(loop.cycleHz * double(loop.samples.size()) / kRate, double(loop.cycles), 1e-9);
      EXPECT_NEAR(loop.rpm, l.high ? style.highRpm : style.lowRpm, 0.01 * loop.rpm);
      EXPECT_NEAR(loop.firingHz, EngineSynth::firingFrequency(style.character, loop.rpm), 1e-9);
    }
}

TEST(EngineSounds, DominantFrequencyRisesFromLowToHighRevs) {
  for (const EngineStyle& style : EngineStyles::all())
    for (bool on : {true, false}) {
      SCOPED_TRACE(EngineStyles::loopName(style, false, on));
      const EngineLoop& low = loopOf(style, false, on);
      const EngineLoop& high = loopOf(style, true, on);
      const double fLow = SoundAnalysis::dominantFrequency(low.samples, kRate, 20.0, 5000.0);
      const double fHigh = SoundAnalysis::dominantFrequency(high.samples, kRate, 20.0, 5000.0);
      EXPECT_GT(fHigh, 1.5 * fLow) << fLow << " Hz at low revs, " << fHigh << " Hz at high revs";
    }
}

TEST(EngineSounds, FiringFrequencyStandsOutOfItsNeighbourhood) {
  for (const EngineStyle& style : EngineStyles::all())
    for (const Loop& l : kLoops) {
      SCOPED_TRACE(EngineStyles::loopName(style, l.high, l.on));
      const EngineLoop& loop = loopOf(style, l.high, l.on);
      const Spectrum bands = SoundAnalysis::spectrum(loop.samples, kRate);
      const double f = loop.firingHz;
      // Both figures are energy per hertz, so bands of different width compare fairly. For f = 100
      // Hz the line is 98 to 102 Hz, 4 Hz wide, and the surroundings are 60 to 90 and 110 to 140
      // Hz, 60 Hz together. The gaps between them keep the skirts of the line out of the
      // surroundings.
      const double line = bands.energy(f * 0.98, f * 1.02) / (f * 0.04);
      const double around = (bands.energy(f * 0.6, f * 0.9) + bands.energy(f * 1.1, f * 1.4)) / (f * 0.6);
      EXPECT_GT(line, 10.0 * around) << "no clear line at the firing frequency " << f << " Hz";
    }
}

TEST(EngineSounds, FiringsVaryLikeARealEngine) {
  // A bare pulse train repeats exactly from cycle to cycle; noise alone would not repeat.
  for (const EngineStyle& style : EngineStyles::all())
    for (const Loop& l : kLoops) {
      SCOPED_TRACE(EngineStyles::loopName(style, l.high, l.on));
      const double r = correlationOneCycleApart(loopOf(style, l.high, l.on));
      EXPECT_LT(r, 0.97);
      EXPECT_GT(r, 0.2);
    }
}

TEST(EngineSounds, OnThrottleIsLouderAndBrighterThanOff) {
  for (const EngineStyle& style : EngineStyles::all())
    for (bool high : {false, true}) {
      SCOPED_TRACE(EngineStyles::loopName(style, high, true));
      const EngineLoop& on = loopOf(style, high, true);
      const EngineLoop& off = loopOf(style, high, false);
      EXPECT_GT(SoundAnalysis::rms(on.samples), 1.2 * SoundAnalysis::rms(off.samples));
      // The centroid is a mean frequency weighted by energy, so extra loudness alone cannot pass
      // this check; the balance must shift upwards.
      const double cOn = SoundAnalysis::spectrum(on.samples, kRate).centroid(20.0, 10000.0);
      const double cOff = SoundAnalysis::spectrum(off.samples, kRate).centroid(20.0, 10000.0);
      EXPECT_GT(cOn, 1.1 * cOff);
    }
}

}  // namespace
}  // namespace racer::synth
