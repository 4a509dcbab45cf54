#pragma once
// SoundAnalysis: measurements on generated sounds, used by make_sounds --report and
// by the tests: level, clipping, how a loop joins its own start, the spectrum and
// its strongest line, and the tones a signal is made of (a countdown's beeps).
#include <cstddef>
#include <span>
#include <vector>

namespace racer::synth {

/// How a loop's last sample meets its first.
struct LoopSeam {
  double jump = 0.0;         ///< |first - last|
  double typicalStep = 0.0;  ///< RMS of the sample-to-sample steps inside the loop
  double largestStep = 0.0;  ///< largest step inside the loop
};

/// One stretch where a signal is clearly above its background.
struct ToneSegment {
  double start = 0.0;      ///< s
  double end = 0.0;        ///< s
  double frequency = 0.0;  ///< strongest line inside the stretch (Hz)
  double rms = 0.0;        ///< level inside the stretch
};

/// Magnitudes of a Hann-windowed, zero-padded FFT: bin i is i × binHz.
struct Spectrum {
  std::vector<double> magnitude;
  double binHz = 0.0;

  /// The frequency of the strongest bin in [minHz, maxHz], refined between bins; 0 if none.
  double peakFrequency(double minHz, double maxHz) const;
  /// The magnitude-weighted mean frequency over [minHz, maxHz] (brightness).
  double centroid(double minHz, double maxHz) const;
  /// Sum of squared magnitudes over [minHz, maxHz].
  double energy(double minHz, double maxHz) const;
};

class SoundAnalysis {
 public:
  static double peak(std::span<const float> samples);
  static double rms(std::span<const float> samples);
  /// RMS of `count` samples starting at `begin`, reading the sound as a loop (indices wrap).
  static double loopRms(std::span<const float> loop, long begin, size_t count);
  /// Samples at or beyond `level` (clipping shows as runs at full scale).
  static size_t countAtOrAbove(std::span<const float> samples, double level);
  static LoopSeam seam(std::span<const float> loop);
  static Spectrum spectrum(std::span<const float> samples, int sampleRate);
  /// Strongest frequency of the whole sound in [minHz, maxHz].
  static double dominantFrequency(std::span<const float> samples, int sampleRate, double minHz,
                                  double maxHz);
  /// Stretches whose 10 ms envelope is above `threshold` × the sound's loudest 10 ms;
  /// stretches closer than `minGap` seconds are merged.
  static std::vector<ToneSegment> toneSegments(std::span<const float> samples, int sampleRate,
                                               double threshold = 0.2, double minGap = 0.04);
};

}  // namespace racer::synth
