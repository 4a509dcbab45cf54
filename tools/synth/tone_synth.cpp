/*
 * Renders a tone frame by frame: a linear pitch sweep drives a running phase, the phase or a noise
 * generator gives the wave, and attack and release ramps shape it. Settings out of range are
 * clamped, not rejected.
 */
#include "tone_synth.h"

#include <algorithm>
#include <cmath>

namespace racer::synth {

// Matching is exact and case-sensitive, and `out` keeps its old value on failure.
bool parseWaveform(std::string_view text, Waveform& out) {
  struct Name {
    std::string_view text;
    Waveform value;
  };
  static constexpr Name kNames[] = {{"sine", Waveform::Sine},
                                    {"square", Waveform::Square},
                                    {"saw", Waveform::Saw},
                                    {"triangle", Waveform::Triangle},
                                    {"noise", Waveform::Noise}};
  for (const Name& n : kNames)
    if (n.text == text) {
      out = n.value;
      return true;
    }
  return false;
}

std::vector<float> ToneSynth::render(const ToneSettings& s) {
  const int rate = std::clamp(s.sampleRate, 8000, 192000);
  const int channels = s.channels == 2 ? 2 : 1;
  const auto frames = size_t(std::max(0.0f, s.seconds) * float(rate) + 0.5f);
  const double f0 = std::max(1e-3f, s.frequency);
  const double f1 = s.endFrequency > 0 ? double(s.endFrequency) : f0;
  const float amp = std::clamp(s.amplitude, 0.0f, 1.0f);
  const double attack = std::max(0.0f, s.attack) * rate;
  const double release = std::max(0.0f, s.release) * rate;
  constexpr double kTwoPi = 6.283185307179586;

  std::vector<float> out(frames * size_t(channels));
  // The xorshift steps below would stay at zero forever from a zero state; the + 1 gives seed 0 a
  // state of 1.
  uint64_t noise = s.seed * 0x9E3779B97F4A7C15ull + 1;
  double phase = 0.0;  // cycles
  for (size_t i = 0; i < frames; ++i) {
    const double t = frames > 1 ? double(i) / double(frames - 1) : 0.0;
    const double freq = f0 + (f1 - f0) * t;
    double v = 0.0;
    const double p = phase - std::floor(phase);
    switch (s.waveform) {
      case Waveform::Sine: v = std::sin(kTwoPi * p); break;
      case Waveform::Square: v = p < 0.5 ? 1.0 : -1.0; break;
      case Waveform::Saw: v = 2.0 * p - 1.0; break;
      case Waveform::Triangle: v = 1.0 - 4.0 * std::abs(p - 0.5); break;
      case Waveform::Noise:
        noise ^= noise << 13;
        noise ^= noise >> 7;
        noise ^= noise << 17;
        v = double(noise >> 11) / double(1ull << 53) * 2.0 - 1.0;
        break;
    }
    // Summing the steps keeps the pitch right during a sweep; i * freq / rate would move it by
    // twice the intended range.
    phase += freq / rate;
    double env = 1.0;
    if (attack > 0 && double(i) < attack) env = double(i) / attack;
    // With a release set, the last frame gets 0 and the tone ends in silence. If a short sound
    // makes both ramps overlap, the lower one wins.
    const double fromEnd = double(frames - 1 - i);
    if (release > 0 && fromEnd < release) env = std::min(env, fromEnd / release);
    const auto sample = float(v * env * amp);
    for (int c = 0; c < channels; ++c) out[i * size_t(channels) + size_t(c)] = sample;
  }
  return out;
}

}  // namespace racer::synth
