#pragma once
// Biquad: a second-order IIR filter (the usual low-pass, high-pass, band-pass and
// peaking shapes), run in double precision.
//
// processLoop() filters a loop as if it repeated forever: it first runs over the
// loop to prime the filter's state with the loop's own end, then filters it for
// real. The result joins its own start without a step, which a plain pass
// (starting from silence) would not.
#include <span>

namespace racer::synth {

class Biquad {
 public:
  /// Passes everything unchanged.
  Biquad() = default;

  /// `hz` is the corner (0 < hz < rate / 2), `q` the resonance (> 0; 0.707 = no peak).
  static Biquad lowPass(double rate, double hz, double q = 0.7071067811865476);
  static Biquad highPass(double rate, double hz, double q = 0.7071067811865476);
  /// Peak gain 1 at `hz`; bandwidth hz / q.
  static Biquad bandPass(double rate, double hz, double q);
  /// Boost (gainDb > 0) or cut around `hz`.
  static Biquad peaking(double rate, double hz, double q, double gainDb);

  double process(double x) {
    const double y = b0_ * x + z1_;
    z1_ = b1_ * x - a1_ * y + z2_;
    z2_ = b2_ * x - a2_ * y;
    return y;
  }
  void reset() { z1_ = z2_ = 0.0; }

  /// Filters `samples` in place, continuing from the current state.
  void process(std::span<float> samples);
  /// Filters a loop in place so that it still loops seamlessly (see the file comment).
  /// `warmupPasses` (>= 1) priming passes; one is plenty unless the filter rings for
  /// longer than the loop.
  void processLoop(std::span<float> loop, int warmupPasses = 1);

 private:
  Biquad(double b0, double b1, double b2, double a0, double a1, double a2);

  double b0_ = 1.0, b1_ = 0.0, b2_ = 0.0, a1_ = 0.0, a2_ = 0.0;
  double z1_ = 0.0, z2_ = 0.0;
};

}  // namespace racer::synth
