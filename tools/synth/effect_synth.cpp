/*
 * Builds the short sounds in double precision from sine tones, filtered noise and envelopes, then
 * hands each mix to finish(), which scales it to the requested peak and converts it to float. The
 * screech is a loop, so its tones hold whole cycles per loop and its noise goes through
 * filterLoop(), which lets the end run into the start. The other sounds are one-shots that start
 * their filters from rest and get faded ends. Noise comes from a generator seeded by the settings,
 * so the order and number of draws are part of each sound.
 */
#include "effect_synth.h"

#include <algorithm>
#include <cmath>

#include "biquad.h"
#include "rng.h"
#include "sv_filter.h"

namespace racer::synth {

namespace {
constexpr double kPi = 3.141592653589793;
constexpr double kTwoPi = 2.0 * kPi;

size_t frames(double seconds, int rate) { return size_t(std::lround(std::max(0.0, seconds) * rate)); }

/// Scales to `peak`; one-shots also get a 1 ms fade in and a 5 ms fade out so they start
/// and end at silence.
std::vector<float> finish(std::vector<double> x, double peak, int rate, bool oneShot) {
  if (oneShot && !x.empty()) {
    // At 44100 Hz this is 45 samples, with gains 0/45, 1/45 and so on, so the first sample is
    // exactly zero. The min() keeps a clip shorter than the fade within bounds.
    const size_t in = std::min(x.size(), size_t(rate / 1000 + 1));
    const size_t out = std::min(x.size(), size_t(rate / 200 + 1));
    for (size_t i = 0; i < in; ++i) x[i] *= double(i) / double(in);
    for (size_t i = 0; i < out; ++i) x[x.size() - 1 - i] *= double(i) / double(out);
  }
  // The peak is measured after the fades; measured before, a clip that is loudest at its edges
  // would end up below `peak`.
  double p = 0.0;
  for (double v : x) p = std::max(p, std::abs(v));
  // An all-zero buffer has no peak to divide by and stays silent.
  const double scale = p > 0 ? std::clamp(peak, 0.0, 0.99) / p : 0.0;
  std::vector<float> out(x.size());
  for (size_t i = 0; i < x.size(); ++i) out[i] = float(x[i] * scale);
  return out;
}

double rmsOf(const std::vector<double>& x) {
  double e = 0.0;
  for (double v : x) e += v * v;
  return x.empty() ? 0.0 : std::sqrt(e / double(x.size()));
}

// The first pass only settles the filter on the loop's own end and writes nothing back; the second
// starts from that state and replaces the samples. The filter is taken by value, so the caller's
// state does not change.
void filterLoop(std::vector<double>& x, Biquad f) {
  for (int pass = 0; pass < 2; ++pass)
    for (double& v : x) {
      const double y = f.process(v);
      if (pass == 1) v = y;
    }
}

void filter(std::vector<double>& x, Biquad f) {
  for (double& v : x) v = f.process(v);
}

/// Phase in cycles of `cyclesPerLoop` at sample i of an n-sample loop, exact and periodic.
double loopPhase(long cyclesPerLoop, size_t i, size_t n) {
  // The remainder is taken in integers, so no rounding error builds up along the loop. With 3
  // cycles in 8 samples, i = 5 gives 15 % 8 = 7, a phase of 0.875.
  return double((long(i) * cyclesPerLoop) % long(n)) / double(n);
}

/// Attack ramp, then hold, then a linear release to zero at `length` (all in seconds).
double gate(double t, double attack, double length, double release) {
  if (t < 0.0 || t >= length) return 0.0;
  double g = attack > 0 ? std::min(1.0, t / attack) : 1.0;
  // The lower of the two ramps wins, so a note too short for both still ends at zero. With length
  // 0.16 and release 0.04, t = 0.14 gives 0.5.
  if (release > 0 && t > length - release) g = std::min(g, (length - t) / release);
  return g;
}
}  // namespace

std::vector<float> EffectSynth::tyreScreech(const ScreechSettings& s) {
  const int rate = s.sampleRate;
  const size_t n = frames(std::clamp(double(s.seconds), 0.5, 10.0), rate);
  const double loopSeconds = double(n) / rate;
  // Every pitch and every wobble holds a whole number of cycles per loop.
  auto cycles = [&](double hz) { return std::max(1L, long(std::lround(hz * loopSeconds))); };
  const long k0 = cycles(std::clamp(double(s.squealHz), 300.0, 5000.0));
  const long k1 = cycles(std::clamp(double(s.secondHz), 300.0, 5000.0));
  // In a 2 s loop these become 11, 15 and 1 cycles. The floor of one cycle in cycles() matters for
  // short loops: 0.5 Hz over 0.5 s would round to 0, and fm() divides by this rate.
  const long wobbleA = cycles(5.5), wobbleB = cycles(7.25), drift = cycles(0.5);
  const long chatterA = cycles(23.0), chatterB = cycles(37.5), swell = cycles(1.5);
  const double wobble = std::clamp(double(s.wobbleHz), 0.0, 200.0);
  const double chatter = std::clamp(double(s.chatter), 0.0, 1.0);

  // The phase of a tone f0 + d·sin(2π r t) is f0·t + d/(2π r)·(1 − cos(2π r t)), which
  // comes back to a whole number of cycles at the loop's end when r is whole per loop.
  auto fm = [&](long k, long r, double depth, size_t i) {
    // Uses the rounded rate, not the nominal one, so that the deviation really is `depth` Hz.
    const double rHz = double(r) / loopSeconds;
    return loopPhase(k, i, n) + depth / (kTwoPi * rHz) * (1.0 - std::cos(kTwoPi * loopPhase(r, i, n)));
  };

  std::vector<double> squeal(n);
  for (size_t i = 0; i < n; ++i) {
    // The second term has no carrier (k = 0) and adds only a slow drift of twice the wobble depth.
    // The overtones below multiply the phase by whole numbers, which keeps them periodic too.
    const double p0 = fm(k0, wobbleA, wobble, i) + fm(0, drift, wobble * 2.0, i);
    const double p1 = fm(k1, wobbleB, wobble * 0.7, i);
    const double tone0 = std::sin(kTwoPi * p0) + 0.35 * std::sin(2 * kTwoPi * p0) + 0.12 * std::sin(3 * kTwoPi * p0);
    const double tone1 = std::sin(kTwoPi * p1) + 0.25 * std::sin(2 * kTwoPi * p1);
    // The bracket runs from 0 to 1, so the flutter stays between 1 - chatter and 1: 0.65 to 1 at
    // the default.
    const double flutter = 1.0 - chatter * (0.5 + 0.25 * std::sin(kTwoPi * loopPhase(chatterA, i, n)) +
                                            0.25 * std::sin(kTwoPi * loopPhase(chatterB, i, n)));
    const double level0 = 0.8 + 0.2 * std::sin(kTwoPi * loopPhase(swell, i, n));
    // One cycle more than `swell` makes the two tones trade places in loudness during the loop,
    // yet is still a whole number.
    const double level1 = 0.45 * (0.7 + 0.3 * std::cos(kTwoPi * loopPhase(swell + 1, i, n)));
    squeal[i] = flutter * (level0 * tone0 + level1 * tone1);
  }

  std::vector<double> scrub(n);
  Rng rng(s.seed);
  for (double& v : scrub) v = rng.bipolar();
  filterLoop(scrub, Biquad::bandPass(rate, 2600.0, 0.7));
  filterLoop(scrub, Biquad::highPass(rate, 500.0));
  // Measures the scrub against the squeal, so `noiseLevel` is a true RMS ratio whatever the
  // filters took away.
  const double scale = std::clamp(double(s.noiseLevel), 0.0, 1.0) * rmsOf(squeal) / std::max(rmsOf(scrub), 1e-9);

  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) x[i] = squeal[i] + scale * scrub[i];
  // No fades here: they would cut a gap into the loop's joint.
  return finish(std::move(x), s.peak, rate, false);
}

std::vector<float> EffectSynth::nitro(const NitroSettings& s) {
  const int rate = s.sampleRate;
  const double length = std::clamp(double(s.seconds), 0.5, 6.0);
  const size_t n = frames(length, rate);
  const double sweep = std::max(0.01, double(s.sweepSeconds));
  Rng rng(s.seed);

  // Ignition thump: a falling low tone and a dull burst.
  std::vector<double> thump(n), burst(n);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double hz = 38.0 + 32.0 * std::exp(-t / 0.08);
    // The pitch changes, so the phase has to be summed step by step; hz * t would bend it wrongly.
    // The tone falls from 70 Hz towards 38 Hz.
    phase += hz / rate;
    thump[i] = std::sin(kTwoPi * phase) * std::min(1.0, t / 0.003) * std::exp(-t / 0.18);
    burst[i] = rng.bipolar() * std::exp(-t / 0.07);
  }
  filter(burst, Biquad::lowPass(rate, 400.0));

  // The hiss: a sweeping band of noise plus air, through a slow flanger.
  const double fadeStart = length - 0.9;
  // The fade covers the last 0.9 s as a square: halfway through it the level is 0.25. When the
  // whole sound is shorter than that, fadeStart is negative and the fade is already under way at
  // the first sample.
  auto envelope = [&](double t) {
    double e = std::min(1.0, t / 0.04);
    if (t > fadeStart) e *= std::pow(std::max(0.0, (length - t) / (length - fadeStart)), 2.0);
    return e;
  };
  SvFilter band(rate);
  Biquad air = Biquad::highPass(rate, 3000.0);
  std::vector<double> hiss(n), whistle(n);
  double whistlePhase = 0.0;
  // The sweep takes a ratio and a power of these, so they must stay above zero.
  const double from = std::max(50.0, double(s.sweepFromHz)), to = std::max(50.0, double(s.sweepToHz));
  const double wFrom = std::max(50.0, double(s.whistleFromHz)), wTo = std::max(50.0, double(s.whistleToHz));
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    const double progress = 1.0 - std::exp(-3.0 * t / sweep);  // fast at first, then settles
    // Moves by equal pitch ratios, not equal steps in Hz: halfway from 1200 to 5200 is about 2500.
    // At t = sweep, progress has reached 0.95.
    const double centre = from * std::pow(to / from, progress);
    const double white = rng.bipolar();
    // One noise value feeds both filters. Both keep state, so they have to run on every sample in
    // order.
    hiss[i] = envelope(t) * (band.process(white, centre, 1.2).band + 0.25 * air.process(white));
    const double wHz = wFrom * std::pow(wTo / wFrom, progress) * (1.0 + 0.01 * std::sin(kTwoPi * 6.0 * t));
    whistlePhase += wHz / rate;
    whistle[i] = envelope(t) * std::sin(kTwoPi * whistlePhase);
  }
  std::vector<double> flanged(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    // The delay swings between 0.6 and 3.1 ms, 0.9 times a second.
    const double delay = (0.6e-3 + 2.5e-3 * (0.5 + 0.5 * std::sin(kTwoPi * 0.9 * t))) * rate;
    const double at = double(i) - delay;
    double d = 0.0;
    if (at >= 0.0) {
      const auto k = size_t(at);
      const double f = at - double(k);
      // Blends two neighbouring samples, as the delay is rarely a whole number; rounding it would
      // make the sweep move in steps. It reads `hiss`, not `flanged`, so there is no feedback.
      d = hiss[k] * (1.0 - f) + (k + 1 < n ? hiss[k + 1] : 0.0) * f;
    }
    flanged[i] = hiss[i] + 0.7 * d;
  }

  // Levels the hiss by RMS, so changing the sweep does not upset its balance with the thump.
  const double hissRms = std::max(rmsOf(flanged), 1e-9);
  const double thumpLevel = std::clamp(double(s.thump), 0.0, 1.0);
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = thumpLevel * (0.9 * thump[i] + 0.6 * burst[i]) + 0.5 * flanged[i] / hissRms * 0.35 +
           0.06 * whistle[i];
  return finish(std::move(x), s.peak, rate, true);
}

std::vector<float> EffectSynth::countdown(const CountdownSettings& s) {
  const int rate = s.sampleRate;
  // Leaves at least 50 ms of silence between beeps: a 0.16 s beep forces a step of 0.21 s or more.
  const double step = std::max(double(s.stepSeconds), double(s.beepSeconds) + 0.05);
  const double beep = std::max(0.02, double(s.beepSeconds));
  const double start = std::max(0.05, double(s.startSeconds));
  const size_t n = frames(3.0 * step + start + 0.05, rate);
  std::vector<double> x(n, 0.0);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    // Capped at 3 so the start tone can outlast a step. `local` restarts at zero for each note,
    // which gives the beeps the same phase and shape.
    const int k = std::min(3, int(t / step));
    const double local = t - double(k) * step;
    if (k < 3) {
      const double g = gate(local, 0.004, beep, 0.04) * std::exp(-local / 0.6);
      const double p = kTwoPi * s.beepHz * local;
      x[i] = g * (std::sin(p) + 0.3 * std::sin(3 * p) + 0.12 * std::sin(5 * p));
    } else {
      const double g = gate(local, 0.004, start, 0.12) * std::exp(-local / 1.5);
      const double p = kTwoPi * s.startHz * local;
      // The 3 Hz offset beats slowly against the main tone, moving their joint level between 0.7
      // and 1.
      const double q = kTwoPi * (s.startHz + 3.0) * local;
      x[i] = g * (0.85 * std::sin(p) + 0.15 * std::sin(q) + 0.3 * std::sin(2 * p) + 0.15 * std::sin(3 * p));
    }
  }
  return finish(std::move(x), s.peak, rate, true);
}

std::vector<float> EffectSynth::gearShift(const GearShiftSettings& s) {
  const int rate = s.sampleRate;
  const double gap = std::clamp(double(s.gapSeconds), 0.01, 0.3);
  const size_t n = frames(gap + 0.26, rate);
  Rng rng(s.seed);
  std::vector<double> click(n), clunk(n), x(n);
  for (size_t i = 0; i < n; ++i) {
    // Delays the click by 2 ms, past the 1 ms fade-in of finish(), which would otherwise blunt its
    // attack.
    const double t = double(i) / rate - 0.002;
    const double u = t - gap;
    // A draw is made only once its burst has begun, so changing the gap also changes the noise
    // that both bursts get.
    click[i] = t >= 0 ? rng.bipolar() * std::exp(-t / 0.006) : 0.0;
    clunk[i] = u >= 0 ? rng.bipolar() * std::exp(-u / 0.018) : 0.0;
  }
  filter(click, Biquad::bandPass(rate, 2500.0, 2.0));
  filter(clunk, Biquad::bandPass(rate, s.clunkHz, 1.5));
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate - 0.002;
    const double u = t - gap;
    double v = 1.4 * click[i] + 1.6 * clunk[i];
    if (t >= 0) v += 0.25 * std::sin(kTwoPi * 3200.0 * t) * std::exp(-t / 0.004);
    if (u >= 0) {
      const double ring = std::exp(-u / 0.025);
      // The ratios 1.47 and 2.09 are not whole multiples, which makes the ring sound like metal,
      // not like a note.
      v += 0.3 * ring * (std::sin(kTwoPi * s.clunkHz * u) + 0.7 * std::sin(kTwoPi * s.clunkHz * 1.47 * u) +
                         0.5 * std::sin(kTwoPi * s.clunkHz * 2.09 * u));
      // The thud drops a little in pitch as it dies.
      const double thudPhase = s.thudHz * (u + 0.3 * 0.03 * (1.0 - std::exp(-u / 0.03)));
      // The phase above is the integral of a pitch that starts 30% high: 136.5 Hz falling to 105
      // by default.
      v += 0.9 * std::sin(kTwoPi * thudPhase) * std::min(1.0, u / 0.002) * std::exp(-u / 0.045);
    }
    x[i] = v;
  }
  return finish(std::move(x), s.peak, rate, true);
}

std::vector<float> EffectSynth::blip(const BlipSettings& s) {
  const int rate = s.sampleRate;
  const double first = std::max(0.01, double(s.firstSeconds));
  const double second = std::max(0.01, double(s.secondSeconds));
  // The second tone enters at 80% of the first, 44 ms in by default, so the two overlap.
  const double secondAt = first * 0.8;
  const size_t n = frames(secondAt + second + 0.01, rate);
  auto tone = [](double t, double hz, double length) {
    if (t < 0.0 || t >= length) return 0.0;
    // The decay follows the length, so a tone of any length has dropped to about 0.11 by its end,
    // before the release is counted.
    const double g = gate(t, 0.003, length, 0.015) * std::exp(-t / (length * 0.45));
    const double p = kTwoPi * hz * t;
    return g * (std::sin(p) + 0.25 * std::exp(-t / 0.02) * std::sin(2 * p));
  };
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i) {
    const double t = double(i) / rate;
    x[i] = 0.8 * tone(t, s.firstHz, first) + tone(t - secondAt, s.secondHz, second);
  }
  return finish(std::move(x), s.peak, rate, true);
}

}  // namespace racer::synth
