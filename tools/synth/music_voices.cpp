/*
 * Renders single notes, with one function for each family of instruments, returning a buffer that
 * starts at the note's onset and includes its ring or release. Voices::note seeds a random
 * generator, limits velocity and length and picks the function. The drums shape noise, sines or
 * square waves with decaying exponentials and have fixed lengths; most pitched voices run Osc
 * shapes through a filter and finish with attackRelease. An oscillator is read first and advanced
 * afterwards by the same step, since that step also sets the width of its edge smoothing.
 */
#include "music_voices.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "biquad.h"
#include "rng.h"
#include "sv_filter.h"

namespace racer::synth {

namespace {
constexpr double kTwoPi = 6.283185307179586;

/// Band-limited saw and pulse from one phase (polyBLEP edges).
struct Osc {
  double phase = 0.0;  // cycles, [0, 1)
  // Correction for a jump at phase 0, nonzero only within one step on either side, where dt is the
  // step in cycles. With dt = 0.01, a phase of 0.005 gives -0.25 and 0.995 gives 0.25, so the saw
  // there reads -0.74 and 0.74 instead of -0.99 and 0.99. The two zones must not overlap, so dt
  // has to stay below 0.5.
  static double blep(double t, double dt) {
    if (t < dt) {
      t /= dt;
      return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
      t = (t - 1.0) / dt;
      return t * t + t + t + 1.0;
    }
    return 0.0;
  }
  void advance(double dt) {
    phase += dt;
    // Taking the floor keeps the phase in range even for a step larger than one cycle.
    phase -= std::floor(phase);
  }
  double saw(double dt) const { return 2.0 * phase - 1.0 - blep(phase, dt); }
  double pulse(double dt, double width) const {
    // Here q is the phase counted from the falling edge: it wraps to 0 where phase reaches width.
    // The rising edge at phase 0 adds its correction, and the falling edge subtracts one.
    double q = phase + (1.0 - width);
    q -= std::floor(q);
    const double v = phase < width ? 1.0 : -1.0;
    return v + blep(phase, dt) - blep(q, dt);
  }
};

// Linear fade-in, level stretch and linear fade-out. The hold time counts from the start of the
// note, not from the end of the attack, so it must be at least as long as the attack for the curve
// to have no jump.
double attackRelease(double t, double attack, double hold, double release) {
  if (t < 0.0) return 0.0;
  if (t < attack) return t / attack;
  if (t < hold) return 1.0;
  if (t < hold + release) return 1.0 - (t - hold) / release;
  return 0.0;
}

// Rounds up and returns at least one sample, so a voice buffer is not empty.
size_t length(double seconds, int rate) { return size_t(std::max(1.0, std::ceil(seconds * rate))); }

/// Six detuned square waves (the classic analogue cymbal), high-passed later.
double metal(double t) {
  static constexpr std::array<double, 6> kHz = {205.3, 304.4, 369.6, 522.7, 540.0, 800.0};
  double v = 0.0;
  for (double hz : kHz) {
    // The factor raises the whole set, from 205.3 to about 349 Hz at the bottom and from 800 to
    // 1360 Hz at the top. Because the frequencies are not simple multiples of one another, the sum
    // has no clear pitch.
    const double p = hz * 1.7 * t;
    v += (p - std::floor(p)) < 0.5 ? 1.0 : -1.0;
  }
  return v / 6.0;
}

std::vector<double> kick(double velocity, int rate, Rng& rng) {
  std::vector<double> x(length(0.5, rate));
  double phase = 0.0;
  Biquad clickTone = Biquad::lowPass(rate, 3000.0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    // The pitch drops quickly from 161 Hz towards 46 Hz; after 30 ms it is near 88 Hz.
    const double hz = 46.0 + 115.0 * std::exp(-t / 0.03);
    // The phase is summed step by step because the pitch moves; multiplying the current pitch by
    // the time would give a wrong frequency.
    phase += hz / rate;
    const double body = std::sin(kTwoPi * phase) * std::exp(-t / 0.2);
    const double click = clickTone.process(rng.bipolar()) * std::exp(-t / 0.004);
    // At 0.5 s the body still has about 8 percent of its level, so the last 50 ms fade to zero to
    // avoid a click at the cut.
    const double fade = std::min(1.0, (0.5 - t) / 0.05);
    // Velocity is applied after the saturation, so soft and hard hits share the same tone and
    // differ only in level.
    x[i] = velocity * std::tanh(1.6 * (body + 0.3 * click)) * std::min(1.0, t / 0.0008) * fade;
  }
  return x;
}

std::vector<double> snare(double velocity, int rate, Rng& rng) {
  std::vector<double> x(length(0.32, rate));
  Biquad hp = Biquad::highPass(rate, 1300.0), lp = Biquad::lowPass(rate, 9000.0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    const double heads = (0.6 * std::sin(kTwoPi * 185.0 * t) + 0.4 * std::sin(kTwoPi * 330.0 * t)) *
                         std::exp(-t / 0.06);
    // The noise decays more slowly than the two tones, 0.11 s against 0.06 s, so the tail of the
    // hit is mostly noise.
    const double wires = lp.process(hp.process(rng.bipolar())) * std::exp(-t / 0.11);
    const double fade = std::min(1.0, (0.32 - t) / 0.04);
    x[i] = velocity * (heads + 1.3 * wires) * std::min(1.0, t / 0.0005) * fade;
  }
  return x;
}

std::vector<double> clap(double velocity, int rate, Rng& rng) {
  std::vector<double> x(length(0.36, rate));
  Biquad bp = Biquad::bandPass(rate, 1250.0, 0.9);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    // Three short bursts 9 ms apart are followed by a longer tail at 27 ms. Each burst falls to
    // about a tenth before the next, which keeps them distinct, and taking the largest rather than
    // the sum keeps the envelope at 1 or below.
    double env = 0.0;
    for (double at : {0.0, 0.009, 0.018})
      if (t >= at) env = std::max(env, std::exp(-(t - at) / 0.004));
    if (t >= 0.027) env = std::max(env, 0.8 * std::exp(-(t - 0.027) / 0.09));
    const double fade = std::min(1.0, (0.36 - t) / 0.04);
    x[i] = velocity * 2.0 * bp.process(rng.bipolar()) * env * std::min(1.0, t / 0.0005) * fade;
  }
  return x;
}

std::vector<double> cymbal(double velocity, int rate, Rng& rng, double decay, double seconds,
                           double highPassHz, double noiseShare) {
  std::vector<double> x(length(seconds, rate));
  // Two filters in series cut the low end more steeply than one.
  Biquad hp1 = Biquad::highPass(rate, highPassHz), hp2 = Biquad::highPass(rate, highPassHz);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    const double raw = (1.0 - noiseShare) * metal(t) + noiseShare * rng.bipolar();
    // The last tenth of the sound fades out, which is 9 ms for a length of 0.09 s.
    const double fade = std::min(1.0, (seconds - t) / (0.1 * seconds));
    x[i] = velocity * hp2.process(hp1.process(raw)) * std::exp(-t / decay) *
           std::min(1.0, t / 0.0007) * fade;
  }
  return x;
}

std::vector<double> synthBass(double hz, double held, double velocity, int rate) {
  const double release = 0.05;
  std::vector<double> x(length(held + release, rate));
  Osc saw, sub;
  SvFilter f(rate);
  const double dt = hz / rate;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    // Velocity opens the filter as well as setting the level, so harder notes are brighter. At 0.8
    // the cutoff starts at 1360 Hz and falls towards 160 Hz.
    const double cutoff = 160.0 + 1500.0 * velocity * std::exp(-t / 0.09);
    const double raw = 0.7 * saw.saw(dt) + 0.5 * std::sin(kTwoPi * sub.phase);
    saw.advance(dt);
    // Half the step puts the sine an octave below the saw.
    sub.advance(dt * 0.5);
    x[i] = velocity * f.process(raw, cutoff, 1.1).low * attackRelease(t, 0.003, held, release);
  }
  return x;
}

std::vector<double> rockBass(double hz, double held, double velocity, int rate) {
  const double release = 0.06;
  std::vector<double> x(length(held + release, rate));
  Osc a, b;
  // The offset keeps the two saws from starting with their edges on top of each other.
  b.phase = 0.37;
  SvFilter f(rate);
  const double dt = hz / rate;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    const double cutoff = 650.0 + 1100.0 * std::exp(-t / 0.05);
    const double raw = 0.6 * a.saw(dt) + 0.4 * b.saw(dt * 1.003);
    a.advance(dt);
    // The detune must match the one given to saw above, or the edge smoothing would have the wrong
    // width.
    b.advance(dt * 1.003);
    // Saturating after the filter adds harmonics above the cutoff again.
    const double y = std::tanh(2.2 * f.process(raw, cutoff, 0.9).low) * std::exp(-t / 1.6);
    x[i] = velocity * y * attackRelease(t, 0.002, held, release);
  }
  return x;
}

std::vector<double> pad(double hz, double held, double velocity, int rate, Rng& rng, bool ambient) {
  const double attack = ambient ? 1.6 : 0.12;
  const double release = ambient ? 2.6 : 0.45;
  std::vector<double> x(length(held + release, rate));
  static constexpr std::array<double, 3> kDetuneCents = {-8.0, 0.0, 7.0};
  std::array<Osc, 3> osc;
  // Random start phases give each seed its own blend of the three oscillators; nothing else in the
  // pad is random.
  for (Osc& o : osc) o.phase = rng.uniform();
  SvFilter f(rate);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    double raw = 0.0;
    for (size_t k = 0; k < osc.size(); ++k) {
      // Converts cents to a frequency ratio: 1200 cents double the pitch, so -8 gives about
      // 0.9954.
      const double dt = hz * std::pow(2.0, kDetuneCents[k] / 1200.0) / rate;
      raw += ambient ? std::sin(kTwoPi * osc[k].phase) + 0.3 * osc[k].saw(dt) : osc[k].saw(dt);
      osc[k].advance(dt);
    }
    // The ambient cutoff drifts between 450 and 950 Hz, once in about 6.7 s.
    const double cutoff = ambient ? 700.0 + 250.0 * std::sin(kTwoPi * 0.15 * t) : 1500.0;
    x[i] = velocity * f.process(raw / 3.0, cutoff, 0.8).low *
           attackRelease(t, attack, std::max(held, attack), release);
  }
  return x;
}

std::vector<double> pluck(double hz, double held, double velocity, int rate) {
  // The string rings 0.3 s past the held time, and at least 0.35 s in all; the envelope's last 30
  // ms end exactly at this length.
  const double ring = std::max(held, 0.05) + 0.3;
  std::vector<double> x(length(ring, rate));
  Osc o;
  SvFilter f(rate);
  const double dt = hz / rate;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    const double cutoff = 350.0 + 4200.0 * velocity * std::exp(-t / 0.06);
    const double raw = 0.6 * o.saw(dt) + 0.4 * o.pulse(dt, 0.5);
    o.advance(dt);
    x[i] = velocity * f.process(raw, cutoff, 1.3).low * std::exp(-t / 0.22) *
           attackRelease(t, 0.001, ring - 0.03, 0.03);
  }
  return x;
}

std::vector<double> lead(double hz, double held, double velocity, int rate, bool guitar) {
  const double release = guitar ? 0.12 : 0.14;
  std::vector<double> x(length(held + release, rate));
  Osc a, b;
  b.phase = 0.5;
  SvFilter f(rate);
  Biquad body = Biquad::peaking(rate, 800.0, 0.8, 4.0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    // Vibrato starts 0.15 s into the note and takes 0.2 s to reach its full 0.6 percent, so short
    // notes stay steady.
    const double vibrato = 1.0 + 0.006 * std::min(1.0, std::max(0.0, t - 0.15) / 0.2) *
                                     std::sin(kTwoPi * 5.5 * t);
    const double dt = hz * vibrato / rate;
    double v;
    if (guitar) {
      const double raw = 0.6 * a.saw(dt) + 0.4 * b.saw(dt * 1.004);
      // The boost comes before the saturation, so the range around 800 Hz distorts most; the
      // low-pass then tames the harmonics this adds.
      v = f.process(std::tanh(7.0 * body.process(raw)), 2800.0, 0.7).low * 0.5;
    } else {
      const double raw = 0.5 * a.pulse(dt, 0.5) + 0.5 * b.pulse(dt * 1.003, 0.3);
      v = f.process(raw, 3400.0, 0.8).low;
    }
    a.advance(dt);
    b.advance(dt * (guitar ? 1.004 : 1.003));
    x[i] = velocity * v * attackRelease(t, guitar ? 0.004 : 0.008, held, release);
  }
  return x;
}

std::vector<double> powerChord(double hz, double held, double velocity, int rate) {
  const double release = 0.07;
  std::vector<double> x(length(held + release, rate));
  // Three slightly detuned pairs: the root, the fifth (about 1.498 times the root) and the octave.
  // Inside a pair the small difference makes a slow beating.
  static constexpr std::array<double, 6> kRatios = {1.0, 1.0035, 1.4983, 1.503, 2.0, 2.006};
  std::array<Osc, 6> osc;
  for (size_t k = 0; k < osc.size(); ++k) osc[k].phase = 0.13 * double(k);
  Biquad hp = Biquad::highPass(rate, 90.0), mid = Biquad::peaking(rate, 500.0, 0.9, -4.0);
  Biquad cab1 = Biquad::lowPass(rate, 3300.0), cab2 = Biquad::lowPass(rate, 4200.0);
  // Softer picking (low velocity) is darker: palm-muted chugs.
  SvFilter mute(rate);
  // Squaring the velocity darkens soft notes strongly: 0.5 gives 2150 Hz, while 1 gives 5900 Hz.
  const double muteHz = 900.0 + 5000.0 * velocity * velocity;
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    double raw = 0.0;
    for (size_t k = 0; k < osc.size(); ++k) {
      const double dt = hz * kRatios[k] / rate;
      raw += osc[k].saw(dt) * (k >= 4 ? 0.6 : 1.0);
      osc[k].advance(dt);
    }
    // The strings are summed before the saturation, so they distort together and create the extra
    // tones between them that a chord has through one amplifier. Saturating each alone would lose
    // those.
    const double driven = std::tanh(5.0 * hp.process(raw / 4.0));
    const double y = cab2.process(cab1.process(mid.process(mute.process(driven, muteHz, 0.7).low)));
    // The level spans only 0.6 to 1, so velocity changes the tone more than the loudness.
    x[i] = (0.6 + 0.4 * velocity) * y * std::exp(-t / 2.5) * attackRelease(t, 0.002, held, release);
  }
  return x;
}

std::vector<double> bell(double hz, double held, double velocity, int rate) {
  // A soft FM tine (harmonic modulator) with a faint glassy partial that dies first.
  const double ring = std::max(held, 0.1) + 2.4;
  std::vector<double> x(length(ring, rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    // The modulation depth falls from 1.55 towards 0.15, so the note starts bright and ends close
    // to a plain sine.
    const double index = 1.4 * std::exp(-t / 0.25) + 0.15;
    // A modulator at twice the pitch puts its side tones on odd multiples of the note, so the
    // sound stays in tune.
    const double mod = std::sin(kTwoPi * hz * 2.0 * t);
    const double v = std::sin(kTwoPi * hz * t + index * mod) +
                     0.12 * std::exp(-t / 0.15) * std::sin(kTwoPi * hz * 2.76 * t);
    x[i] = velocity * v * std::exp(-t / 1.1) * attackRelease(t, 0.002, ring - 0.2, 0.2);
  }
  return x;
}

std::vector<double> subBass(double hz, double held, double velocity, int rate) {
  const double release = 0.9;
  std::vector<double> x(length(held + release, rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    const double p = kTwoPi * hz * t;
    x[i] = velocity * (std::sin(p) + 0.15 * std::sin(2 * p)) * attackRelease(t, 0.3, std::max(held, 0.3), release);
  }
  return x;
}
}  // namespace

// The result is usually longer than the given time, because releases and rings come on top. Drums
// ignore both pitch and time. The same arguments and seed give the same samples, since the
// generator is created anew for each note.
std::vector<double> Voices::note(Instrument instrument, double hz, double seconds, double velocity,
                                 int rate, uint64_t seed) {
  Rng rng(seed);
  const double v = std::clamp(velocity, 0.0, 1.0);
  const double held = std::max(0.005, seconds);
  switch (instrument) {
    case Instrument::Kick: return kick(v, rate, rng);
    case Instrument::Snare: return snare(v, rate, rng);
    case Instrument::Clap: return clap(v, rate, rng);
    case Instrument::ClosedHat: return cymbal(v, rate, rng, 0.022, 0.09, 7000.0, 0.4);
    case Instrument::OpenHat: return cymbal(v, rate, rng, 0.16, 0.5, 6500.0, 0.4);
    case Instrument::Crash: return cymbal(v, rate, rng, 0.7, 2.4, 4000.0, 0.7);
    case Instrument::SynthBass: return synthBass(hz, held, v, rate);
    case Instrument::RockBass: return rockBass(hz, held, v, rate);
    case Instrument::Pad: return pad(hz, held, v, rate, rng, false);
    case Instrument::AmbientPad: return pad(hz, held, v, rate, rng, true);
    case Instrument::Pluck: return pluck(hz, held, v, rate);
    case Instrument::Lead: return lead(hz, held, v, rate, false);
    case Instrument::PowerChord: return powerChord(hz, held, v, rate);
    case Instrument::LeadGuitar: return lead(hz, held, v, rate, true);
    case Instrument::Bell: return bell(hz, held, v, rate);
    case Instrument::SubBass: return subBass(hz, held, v, rate);
  }
  // Reached only by a value outside the cases above; the empty buffer then adds nothing to a mix.
  return {};
}

}  // namespace racer::synth
