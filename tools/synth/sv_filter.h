#pragma once
// SvFilter: a state-variable filter whose corner may change every sample (filter
// sweeps on synth notes, the nitro hiss). Gives low-pass, band-pass and high-pass
// outputs at once. Stable for any corner below half the sample rate.
namespace racer::synth {

class SvFilter {
 public:
  struct Out {
    double low, band, high;
  };

  /// `rate` in Hz (> 0).
  explicit SvFilter(double rate) : rate_(rate) {}

  /// One sample through the filter with corner `hz` (clamped to 10 Hz .. 0.45 × rate)
  /// and resonance `q` (> 0; 0.707 = flat).
  Out process(double x, double hz, double q = 0.7071067811865476);
  void reset() { ic1_ = ic2_ = 0.0; }

 private:
  double rate_;
  double ic1_ = 0.0, ic2_ = 0.0;
};

}  // namespace racer::synth
