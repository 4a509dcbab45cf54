/*
 * Turns a frequency and resonance into second-order filter coefficients and runs them over float
 * buffers. Each factory takes its cosine and alpha from corner(), and the constructor divides by
 * a0 once so the per-sample step needs no division. State carries over from call to call until
 * reset().
 */
#include "biquad.h"

#include <algorithm>
#include <cmath>

namespace racer::synth {

namespace {
constexpr double kPi = 3.141592653589793;

struct Corner {
  double cosw, alpha;
};
Corner corner(double rate, double hz, double q) {
  // Stays below half the sample rate, where the shapes would fold: at 44100 Hz the ceiling is
  // 21609 Hz.
  const double f = std::clamp(hz, 1e-3, rate * 0.49);
  const double w = 2.0 * kPi * f / rate;
  return {std::cos(w), std::sin(w) / (2.0 * std::max(q, 1e-3))};
}
}  // namespace

Biquad::Biquad(double b0, double b1, double b2, double a0, double a1, double a2)
    : b0_(b0 / a0), b1_(b1 / a0), b2_(b2 / a0), a1_(a1 / a0), a2_(a2 / a0) {}

Biquad Biquad::lowPass(double rate, double hz, double q) {
  const Corner c = corner(rate, hz, q);
  return Biquad((1 - c.cosw) / 2, 1 - c.cosw, (1 - c.cosw) / 2, 1 + c.alpha, -2 * c.cosw,
                1 - c.alpha);
}

Biquad Biquad::highPass(double rate, double hz, double q) {
  const Corner c = corner(rate, hz, q);
  return Biquad((1 + c.cosw) / 2, -(1 + c.cosw), (1 + c.cosw) / 2, 1 + c.alpha, -2 * c.cosw,
                1 - c.alpha);
}

Biquad Biquad::bandPass(double rate, double hz, double q) {
  const Corner c = corner(rate, hz, q);
  return Biquad(c.alpha, 0.0, -c.alpha, 1 + c.alpha, -2 * c.cosw, 1 - c.alpha);
}

Biquad Biquad::peaking(double rate, double hz, double q, double gainDb) {
  const Corner c = corner(rate, hz, q);
  // Divides by 40, not 20, because the gain at `hz` comes out as a squared: 6 dB gives a = 1.41,
  // so a gain of 2.
  const double a = std::pow(10.0, gainDb / 40.0);
  return Biquad(1 + c.alpha * a, -2 * c.cosw, 1 - c.alpha * a, 1 + c.alpha / a, -2 * c.cosw,
                1 - c.alpha / a);
}

void Biquad::process(std::span<float> samples) {
  for (float& s : samples) s = float(process(double(s)));
}

void Biquad::processLoop(std::span<float> loop, int warmupPasses) {
  // Priming passes drop their output, so the real pass still reads unfiltered samples.
  for (int p = 0; p < std::max(1, warmupPasses); ++p)
    for (float s : loop) process(double(s));
  process(loop);
}

}  // namespace racer::synth
