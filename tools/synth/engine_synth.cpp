/*
 * Renders a seamless engine loop from a character, a speed and a throttle state. timing() fits a
 * whole number of engine cycles to a whole number of samples, and render() lays one pulse per
 * firing into that buffer, wrapping tails past the end back to the start. Noise and rumble join
 * the pulses before the exhaust resonances and the saturation; crackle and whine come after, so
 * they stay undistorted. Filters run through filterLoop() and the whine holds whole cycles, which
 * keeps the joint closed.
 */
#include "engine_synth.h"

#include <algorithm>
#include <cmath>

#include "biquad.h"
#include "rng.h"

namespace racer::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

/// Adds `shape(t)` for t = 0, 1, ... samples after the (fractional) time `start`, into a
/// loop buffer, wrapping at its end.
template <class Shape>
void addWrapped(std::vector<double>& loop, double start, double length, Shape&& shape) {
  const long n = long(loop.size());
  // The first whole sample at or after `start`; the shape is then read at its true offset, so
  // timing is finer than a sample. A start of 10.3 writes sample 11 with t = 0.7.
  const long first = long(std::ceil(start));
  const long count = long(std::ceil(length));
  for (long k = 0; k < count; ++k) {
    const long s = first + k;
    const double t = double(s) - start;
    // The double remainder also handles times before the loop: with n = 100, sample -3 lands on
    // 97. A tail longer than the loop goes round again and adds up.
    loop[size_t(((s % n) + n) % n)] += shape(t);
  }
}

/// Exhaust pulse: difference of two exponentials, scaled to peak 1.
struct Pulse {
  double rise, decay, norm;
  Pulse(double riseSamples, double decaySamples) {
    rise = std::max(riseSamples, 0.05);
    // Keeps decay above rise; if they were equal, the next line would divide by zero.
    decay = std::max(decaySamples, rise * 1.5);
    // The time where the slope is zero. Rise 1 and decay 2 peak at 1.39 samples with a height of
    // 0.25, so norm is 4.
    const double tPeak = std::log(decay / rise) * rise * decay / (decay - rise);
    norm = 1.0 / (std::exp(-tPeak / decay) - std::exp(-tPeak / rise));
  }
  double operator()(double t) const { return norm * (std::exp(-t / decay) - std::exp(-t / rise)); }
  // After nine decays about 0.0001 is left, so the cut makes no click.
  double length() const { return decay * 9.0; }
};

void removeMean(std::vector<double>& x) {
  double m = 0.0;
  for (double v : x) m += v;
  // Needs a non-empty buffer.
  m /= double(x.size());
  for (double& v : x) v -= m;
}

double peakOf(const std::vector<double>& x) {
  double p = 0.0;
  for (double v : x) p = std::max(p, std::abs(v));
  return p;
}

void filterLoop(std::vector<double>& x, Biquad f) {
  for (int pass = 0; pass < 2; ++pass)
    for (double& v : x) {
      const double y = f.process(v);
      if (pass == 1) v = y;
    }
}
}  // namespace

// A cylinder fires once in two crank turns: four cylinders at 6000 rev/min give 200 Hz. Nothing is
// clamped here, unlike in timing().
double EngineSynth::firingFrequency(const EngineCharacter& c, double rpm) {
  return rpm / 60.0 * double(c.cylinders) / 2.0;
}

EngineLoop EngineSynth::timing(const EngineSettings& s) {
  const int rate = std::clamp(s.sampleRate, 8000, 192000);
  const double rpm = std::clamp(double(s.rpm), 300.0, 15000.0);
  // Whole engine cycles in about the asked time; the length is then fitted to the cycles,
  // which moves the speed by at most half a sample's worth.
  EngineLoop out;
  // A cycle is two turns, hence 120. For 1100 rev/min and 1.5 s, 13.75 rounds to 14 cycles, which
  // take 67353 samples, and the speed reported back is a hair under 1100.
  out.cycles = std::max(1, int(std::lround(rpm / 120.0 * std::clamp(double(s.seconds), 0.2, 10.0))));
  const auto n = size_t(std::lround(double(out.cycles) * 120.0 / rpm * rate));
  out.cycleHz = double(out.cycles) * rate / double(n);
  out.rpm = out.cycleHz * 120.0;
  out.firingHz = out.cycleHz * std::clamp(s.character.cylinders, 1, 16);
  out.frames = n;
  return out;
}

EngineLoop EngineSynth::render(const EngineSettings& s) {
  const EngineCharacter& c = s.character;
  const int rate = std::clamp(s.sampleRate, 8000, 192000);
  const int cylinders = std::clamp(c.cylinders, 1, 16);
  EngineLoop out = timing(s);
  const size_t n = out.frames;

  const bool on = s.onThrottle;
  const long firings = long(out.cycles) * cylinders;
  const double interval = double(n) / double(firings);  // samples between firings
  Rng rng(s.seed);

  // Fixed differences between the cylinders.
  std::vector<double> cylLevel(static_cast<size_t>(cylinders)), cylTime(static_cast<size_t>(cylinders));
  // Drawn once per cylinder, not per firing, so the same unevenness returns every cycle and is
  // heard as the engine's character.
  for (int k = 0; k < cylinders; ++k) {
    double bank = 1.0;
    if (!c.bankPattern.empty() && c.bankPattern[size_t(k) % c.bankPattern.size()] == 'R')
      bank = std::clamp(double(c.bankBalance), 0.0, 1.0);
    cylLevel[size_t(k)] = bank * (1.0 + std::clamp(double(c.cylinderSpread), 0.0, 0.5) * rng.bipolar());
    cylTime[size_t(k)] = std::clamp(double(c.firingSpread), 0.0, 0.3) * rng.bipolar();
  }

  // The rise is a fixed time but the decay is a share of the firing interval, so pulses overlap to
  // the same degree at any speed.
  const Pulse pulse(double(on ? c.riseOnMs : c.riseOffMs) * 1e-3 * rate,
                    std::clamp(double(on ? c.decayOn : c.decayOff), 0.02, 1.0) * interval);
  const double noiseDecay = 0.35 * interval;
  const Pulse pop(0.08e-3 * rate, 1.5e-3 * rate);
  const double crackle = on ? 0.0 : std::clamp(double(c.crackle), 0.0, 1.0);

  std::vector<double> pulses(n, 0.0), noiseEnv(n, 0.0), pops(n, 0.0);
  for (long j = 0; j < firings; ++j) {
    const int cyl = int(j % cylinders);
    // Firings sit half an interval off the loop's start, so the joint falls between pulses.
    const double time =
        (double(j) + 0.5 + cylTime[size_t(cyl)] + std::clamp(double(c.jitter), 0.0, 0.2) * rng.normal()) *
        interval;
    // The floor of 0.1 stops a large random dip from silencing or inverting a pulse.
    const double level = cylLevel[size_t(cyl)] *
                         std::max(0.1, 1.0 + std::clamp(double(c.levelJitter), 0.0, 0.6) * rng.normal());
    addWrapped(pulses, time, pulse.length(), [&](double t) { return level * pulse(t); });
    addWrapped(noiseEnv, time, noiseDecay * 8.0,
               [&](double t) { return level * std::exp(-t / noiseDecay); });
    if (crackle > 0.0 && rng.chance(crackle)) {
      const double popLevel = rng.range(0.8, 1.6);
      const double popTime = time + rng.range(0.1, 0.6) * interval;
      addWrapped(pops, popTime, pop.length(), [&](double t) { return popLevel * pop(t); });
    }
  }
  removeMean(pulses);
  const double pulsePeak = std::max(peakOf(pulses), 1e-9);

  // Combustion noise, shaped by the firings, and the steady rumble.
  std::vector<double> noise(n), rumble(n), crackleNoise(n);
  // A generator of its own, so the number of draws made in the firing loop does not shift the
  // noise.
  Rng noiseRng(Rng::mix(s.seed, 0x4E6F697365));
  for (size_t i = 0; i < n; ++i) {
    noise[i] = noiseRng.bipolar() * noiseEnv[i];
    rumble[i] = noiseRng.bipolar();
    crackleNoise[i] = pops[i] * (0.6 + 0.4 * noiseRng.bipolar());
  }
  // Holds the upper edge at least 20% above the lower one, or the two filters would leave almost
  // nothing.
  const double noiseHigh = std::max(double(c.noiseHighHz), double(c.noiseLowHz) * 1.2);
  filterLoop(noise, Biquad::highPass(rate, c.noiseLowHz));
  filterLoop(noise, Biquad::lowPass(rate, noiseHigh));
  // Run twice for a steeper slope above rumbleHz.
  filterLoop(rumble, Biquad::lowPass(rate, c.rumbleHz));
  filterLoop(rumble, Biquad::lowPass(rate, c.rumbleHz));
  const double noisePeak = std::max(peakOf(noise), 1e-9);
  const double rumbleRms = [&] {
    double e = 0.0;
    for (double v : rumble) e += v * v;
    return std::max(std::sqrt(e / double(n)), 1e-9);
  }();

  const double noiseLevel = std::clamp(double(c.combustionNoise), 0.0, 1.0) * (on ? 1.0 : 0.45);
  const double rumbleLevel = std::clamp(double(c.rumble), 0.0, 1.0) * 0.35;
  std::vector<double> x(n);
  for (size_t i = 0; i < n; ++i)
    x[i] = pulses[i] / pulsePeak + noiseLevel * noise[i] / noisePeak +
           rumbleLevel * rumble[i] / rumbleRms;

  for (const Resonance& r : c.exhaust)
    if (r.hz > 0.0f) filterLoop(x, Biquad::peaking(rate, r.hz, r.q, std::clamp(r.gainDb, -24.0f, 24.0f)));

  // Saturation, on a level that does not depend on how loud the parts came out.
  const double drive = std::clamp(double(c.drive), 1.0, 8.0);
  // Coasting saturates less: a drive of 2.4 becomes 1.55. Dividing by tanh(amount) below keeps the
  // peak at 1 for any drive.
  const double amount = on ? drive : std::sqrt(drive);
  const double xPeak = std::max(peakOf(x), 1e-9);
  for (double& v : x) v = std::tanh(amount * v / xPeak) / std::tanh(amount);

  // Comes after the saturation, so it also softens the overtones that tanh() adds.
  filterLoop(x, Biquad::lowPass(rate, on ? c.lowPassOnHz : c.lowPassOffHz));
  filterLoop(x, Biquad::highPass(rate, 28.0));

  if (crackle > 0.0) {
    filterLoop(crackleNoise, Biquad::highPass(rate, 400.0));
    filterLoop(crackleNoise, Biquad::lowPass(rate, 3500.0));
    const double popPeak = peakOf(crackleNoise);
    if (popPeak > 0.0)
      for (size_t i = 0; i < n; ++i) x[i] += 0.35 * crackleNoise[i] / popPeak;
  }

  if (c.whineOrder > 0 && c.whineLevel > 0.0f) {
    // Whole crank turns per loop: 2 × cycles; an integer order keeps the whine periodic.
    const long turns = 2L * out.cycles * std::clamp(c.whineOrder, 0, 40);
    const double level = std::clamp(double(c.whineLevel), 0.0, 0.2) * peakOf(x);
    for (size_t i = 0; i < n; ++i) {
      // With 110 cycles and order 9 there are 1980 whole turns, so the phase is back at zero when
      // the loop restarts.
      const double phase = double((long(i) * turns) % long(n)) / double(n);
      x[i] += level * std::sin(kTwoPi * phase);
    }
  }

  // Has to come before the level is measured, since an offset would count as loudness.
  removeMean(x);
  double energy = 0.0;
  for (double v : x) energy += v * v;
  const double rms = std::max(std::sqrt(energy / double(n)), 1e-9);
  // Aims for the RMS level but gives way to the peak limit. With RMS 0.3, peak 1.2, level 0.24 and
  // limit 0.9 the choices are 0.8 and 0.75; 0.75 wins and the loop ends a little quieter than
  // asked.
  const double scale = std::min(std::clamp(double(s.level), 0.0, 0.5) / rms,
                                std::clamp(double(s.peakLimit), 0.0, 0.99) / std::max(peakOf(x), 1e-9));
  out.samples.resize(n);
  for (size_t i = 0; i < n; ++i) out.samples[i] = float(x[i] * scale);
  return out;
}

}  // namespace racer::synth
