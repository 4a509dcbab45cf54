/*
 * Measures finished sounds: levels, loop joins, spectra and tone segments. For a spectrum the
 * samples are windowed, padded to a power of two, transformed and kept as magnitudes; the Spectrum
 * queries then turn limits in Hz into bin ranges. Tone segments use both kinds of measurement,
 * finding loud stretches by RMS and then the strongest frequency in each. Empty input gives zeros
 * or empty results, not an error.
 */
#include "sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>

namespace racer::synth {

namespace {
constexpr double kPi = 3.141592653589793;

// Transforms in place. The size must be a power of two, since the index reversal and the doubling
// of `len` both rely on it.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    // Steps j through the bit-reversed values of i by carrying from the top bit down: for n = 8, i
    // = 1, 2, 3 gives j = 4, 2, 6. The test i < j below keeps a pair from being swapped back.
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = -2.0 * kPi / double(len);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1.0);
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k];
        const std::complex<double> v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

struct BinRange {
  size_t lo, hi;
};
// Only bins inside the limits count, so the low end rounds up and the high end down: with 10 Hz
// bins, 25 to 47 Hz gives bins 3 and 4. A result with lo > hi means no bins, and callers must not
// index with it.
BinRange bins(const Spectrum& s, double minHz, double maxHz) {
  if (s.magnitude.empty() || s.binHz <= 0) return {1, 0};
  const auto lo = size_t(std::max(0.0, std::ceil(minHz / s.binHz)));
  const auto hi = std::min(s.magnitude.size() - 1, size_t(std::max(0.0, maxHz / s.binHz)));
  return {lo, hi};
}
}  // namespace

double Spectrum::peakFrequency(double minHz, double maxHz) const {
  const BinRange r = bins(*this, minHz, maxHz);
  if (r.lo > r.hi) return 0.0;
  size_t best = r.lo;
  for (size_t i = r.lo; i <= r.hi; ++i)
    if (magnitude[i] > magnitude[best]) best = i;
  double offset = 0.0;
  if (best > 0 && best + 1 < magnitude.size()) {
    // Fits a parabola through the best bin and its neighbours and takes its top. Magnitudes 2, 4,
    // 3 give d = -3 and an offset of 1/6 bin towards the larger neighbour. Three equal values give
    // d = 0 and no offset.
    const double a = magnitude[best - 1], b = magnitude[best], c = magnitude[best + 1];
    const double d = a - 2 * b + c;
    if (d < 0) offset = 0.5 * (a - c) / d;
  }
  return (double(best) + offset) * binHz;
}

double Spectrum::centroid(double minHz, double maxHz) const {
  const BinRange r = bins(*this, minHz, maxHz);
  double sum = 0.0, weighted = 0.0;
  for (size_t i = r.lo; i <= r.hi && r.lo <= r.hi; ++i) {
    sum += magnitude[i];
    weighted += magnitude[i] * double(i) * binHz;
  }
  return sum > 0 ? weighted / sum : 0.0;
}

double Spectrum::energy(double minHz, double maxHz) const {
  const BinRange r = bins(*this, minHz, maxHz);
  double e = 0.0;
  for (size_t i = r.lo; i <= r.hi && r.lo <= r.hi; ++i) e += magnitude[i] * magnitude[i];
  return e;
}

double SoundAnalysis::peak(std::span<const float> samples) {
  double p = 0.0;
  for (float s : samples) p = std::max(p, double(std::abs(s)));
  return p;
}

double SoundAnalysis::rms(std::span<const float> samples) {
  if (samples.empty()) return 0.0;
  double e = 0.0;
  for (float s : samples) e += double(s) * double(s);
  return std::sqrt(e / double(samples.size()));
}

double SoundAnalysis::loopRms(std::span<const float> loop, long begin, size_t count) {
  if (loop.empty() || count == 0) return 0.0;
  const long n = long(loop.size());
  double e = 0.0;
  for (size_t i = 0; i < count; ++i) {
    // In C++ % keeps the sign of a negative index, so n is added before the second %: with n = 10,
    // index -3 becomes 7.
    const long k = ((begin + long(i)) % n + n) % n;
    e += double(loop[size_t(k)]) * double(loop[size_t(k)]);
  }
  return std::sqrt(e / double(count));
}

size_t SoundAnalysis::countAtOrAbove(std::span<const float> samples, double level) {
  return size_t(std::count_if(samples.begin(), samples.end(),
                              [&](float s) { return std::abs(double(s)) >= level; }));
}

LoopSeam SoundAnalysis::seam(std::span<const float> loop) {
  LoopSeam r;
  if (loop.size() < 2) return r;
  r.jump = std::abs(double(loop.front()) - double(loop.back()));
  double e = 0.0;
  for (size_t i = 1; i < loop.size(); ++i) {
    const double d = double(loop[i]) - double(loop[i - 1]);
    e += d * d;
    r.largestStep = std::max(r.largestStep, std::abs(d));
  }
  r.typicalStep = std::sqrt(e / double(loop.size() - 1));
  return r;
}

Spectrum SoundAnalysis::spectrum(std::span<const float> samples, int sampleRate) {
  Spectrum s;
  if (samples.empty() || sampleRate <= 0) return s;
  size_t n = 1;
  while (n < samples.size()) n <<= 1;
  std::vector<std::complex<double>> a(n);
  const double m = double(samples.size());
  for (size_t i = 0; i < samples.size(); ++i) {
    // The Hann window fades both ends, so a wave cut off mid-cycle smears less over the spectrum.
    // It spans the samples, not the zero padding.
    const double w = 0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / m);
    a[i] = double(samples[i]) * w;
  }
  fft(a);
  s.binHz = double(sampleRate) / double(n);
  s.magnitude.resize(n / 2 + 1);
  for (size_t i = 0; i < s.magnitude.size(); ++i) s.magnitude[i] = std::abs(a[i]);
  return s;
}

double SoundAnalysis::dominantFrequency(std::span<const float> samples, int sampleRate,
                                        double minHz, double maxHz) {
  return spectrum(samples, sampleRate).peakFrequency(minHz, maxHz);
}

std::vector<ToneSegment> SoundAnalysis::toneSegments(std::span<const float> samples,
                                                     int sampleRate, double threshold,
                                                     double minGap) {
  std::vector<ToneSegment> out;
  const auto hop = size_t(std::max(1, sampleRate / 100));  // 10 ms
  // Returning here also ensures at least one envelope value, without which the max_element result
  // below could not be read.
  if (samples.size() < hop) return out;
  std::vector<double> env;
  for (size_t i = 0; i + hop <= samples.size(); i += hop) env.push_back(rms(samples.subspan(i, hop)));
  const double loudest = *std::max_element(env.begin(), env.end());
  // In pure silence the threshold would be 0 and every hop would reach it, giving one false
  // segment.
  if (loudest <= 0) return out;

  struct Span {
    size_t a, b;  // hop indices, [a, b)
  };
  std::vector<Span> spans;
  for (size_t i = 0; i < env.size();) {
    if (env[i] < threshold * loudest) {
      ++i;
      continue;
    }
    size_t j = i;
    while (j < env.size() && env[j] >= threshold * loudest) ++j;
    // The default 0.04 s is 4 hops, so a dip of up to 4 quiet hops extends the previous stretch
    // instead of starting a new one.
    const auto gapHops = size_t(minGap * 100.0);
    if (!spans.empty() && i - spans.back().b <= gapHops)
      spans.back().b = j;
    else
      spans.push_back({i, j});
    i = j;
  }
  for (const Span& sp : spans) {
    ToneSegment t;
    t.start = double(sp.a * hop) / sampleRate;
    t.end = double(sp.b * hop) / sampleRate;
    auto part = samples.subspan(sp.a * hop, (sp.b - sp.a) * hop);
    t.frequency = dominantFrequency(part, sampleRate, 50.0, sampleRate * 0.45);
    t.rms = rms(part);
    out.push_back(t);
  }
  return out;
}

}  // namespace racer::synth
