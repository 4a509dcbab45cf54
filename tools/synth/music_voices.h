#pragma once
// Voices: the instruments of the music loops. Each call renders one note from silence
// back to silence: the note itself and then its release or ring.
#include <cstdint>
#include <vector>

namespace racer::synth {

enum class Instrument {
  Kick,         ///< electronic bass drum
  Snare,        ///< snare: two tuned heads and the wires
  Clap,         ///< hand clap: three quick bursts and a tail
  ClosedHat,    ///< short metallic tick
  OpenHat,      ///< longer metallic hiss
  Crash,        ///< crash cymbal
  SynthBass,    ///< saw bass with a filter blip on every note
  RockBass,     ///< round, slightly driven picked bass
  Pad,          ///< three detuned saws, soft filter
  AmbientPad,   ///< slow, dark, wide pad
  Pluck,        ///< short filtered pluck for arpeggios
  Lead,         ///< two detuned pulses with delayed vibrato
  PowerChord,   ///< distorted root, fifth and octave (the rhythm guitar)
  LeadGuitar,   ///< distorted single notes with vibrato
  Bell,         ///< FM bell
  SubBass,      ///< soft sine bass
};
inline constexpr int kInstrumentCount = 16;

class Voices {
 public:
  /// One note of `instrument` at `hz`, held `seconds`, `velocity` 0..1, at `rate` Hz.
  /// `seed` varies the noise and the oscillator phases.
  static std::vector<double> note(Instrument instrument, double hz, double seconds, double velocity,
                                  int rate, uint64_t seed);
};

}  // namespace racer::synth
