#pragma once
// ToneSynth: makes simple test and placeholder sounds (beeps, sweeps, noise
// bursts) as float samples, to be written with racer::writeWav. The game's own
// sounds come from make_sounds (see sound_catalog.h); these are for tests and samples.
#include <cstdint>
#include <string_view>
#include <vector>

namespace racer::synth {

enum class Waveform { Sine, Square, Saw, Triangle, Noise };

/// Parses "sine", "square", "saw", "triangle", "noise"; false on anything else.
bool parseWaveform(std::string_view text, Waveform& out);

struct ToneSettings {
  Waveform waveform = Waveform::Sine;
  float frequency = 880.0f;     ///< start pitch (Hz, > 0)
  float endFrequency = 0.0f;    ///< pitch at the end for a sweep (Hz; 0 = same as frequency)
  float seconds = 0.25f;        ///< length (s, > 0)
  float amplitude = 0.5f;       ///< peak level (0..1)
  float attack = 0.005f;        ///< fade-in (s, >= 0)
  float release = 0.05f;        ///< fade-out at the end (s, >= 0)
  int sampleRate = 44100;       ///< frames per second (Hz, 8000..192000)
  int channels = 1;             ///< 1 or 2 (the same signal on both)
  uint64_t seed = 1;            ///< noise seed
};

class ToneSynth {
 public:
  /// Interleaved samples in [-amplitude, amplitude].
  static std::vector<float> render(const ToneSettings& settings);
};

}  // namespace racer::synth
