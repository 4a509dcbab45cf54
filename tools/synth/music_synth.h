#pragma once
// MusicSynth: renders a short song as a seamless loop.
//
// Notes are written into a buffer exactly one loop long; whatever rings past the end
// (a pad's release, a crash, the delay and reverb tails) wraps around onto the start,
// where it would land when the loop plays again. The delay and reverb are run over the
// loop twice, the first pass only priming them, so the loop's own end feeds its start.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "music_voices.h"

namespace racer::synth {

struct Note {
  double beat = 0.0;     ///< start (beats from the loop's start, >= 0)
  double length = 1.0;   ///< held (beats, > 0)
  int pitch = 60;        ///< MIDI note (60 = middle C; drums ignore it)
  float velocity = 0.8f; ///< 0..1
  Instrument instrument = Instrument::Pad;
};

/// How one instrument sits in the mix.
struct Channel {
  float level = 0.0f;       ///< dry level (0..2; 0 = silent)
  float delaySend = 0.0f;   ///< into the echo (0..1)
  float reverbSend = 0.0f;  ///< into the reverb (0..1)
  float duck = 0.0f;        ///< dips under the kick drum (0..1)
};

struct Song {
  std::string name;
  double bpm = 120.0;          ///< tempo (beats per minute, 40..240)
  int bars = 8;                ///< loop length in 4/4 bars (1..64)
  int sampleRate = 44100;      ///< Hz
  std::vector<Note> notes;
  std::array<Channel, kInstrumentCount> mix{};  ///< indexed by Instrument
  double delayBeats = 0.75;    ///< echo time (beats, > 0)
  float delayFeedback = 0.35f; ///< echo repeats (0..0.9)
  float delayReturn = 0.5f;    ///< echo level in the mix (0..1)
  float reverbSize = 0.84f;    ///< reverb decay (0..0.98)
  float reverbReturn = 0.3f;   ///< reverb level in the mix (0..1)
  float duckSeconds = 0.18f;   ///< how long the kick's dip takes to recover (s, > 0)
  float drive = 1.2f;          ///< master glue saturation (1 = none, 1..4)
  float peak = 0.89f;          ///< peak level of the result (0..0.99)
  uint64_t seed = 1;           ///< noise and phase seed

  Channel& channel(Instrument i) { return mix[size_t(i)]; }
  const Channel& channel(Instrument i) const { return mix[size_t(i)]; }
  double beats() const { return double(bars) * 4.0; }
};

class MusicSynth {
 public:
  /// Samples in one loop of `song`.
  static size_t loopFrames(const Song& song);
  static std::vector<float> render(const Song& song);
  /// MIDI note to Hz (69 = A 440).
  static double hz(int pitch);
};

}  // namespace racer::synth
