#pragma once
// SongBook: the game's music loops, written out note by note.
//   drive   synth-pop, 120 bpm, A minor: four-on-the-floor, octave bass, arpeggio, hook
//   rock    140 bpm, E minor: rock beat, driven bass, power chords, a lead riff
//   menu    ambient, 80 bpm, C major: slow pads, sub bass, echoing bells
#include "music_synth.h"

namespace racer::synth {

class SongBook {
 public:
  static Song drive();
  static Song rock();
  static Song menu();
};

}  // namespace racer::synth
