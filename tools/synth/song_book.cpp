/*
 * Builds each song as a flat list of notes, then sets its channel and effect values and returns
 * it. Drums, bass and chords come from loops over bars or chords, while melodies come from phrase
 * tables whose beats count from the start of the song. Notes are added part by part, so the list
 * is not in time order. All three songs span 8 bars of 4 beats, and no note runs past beat 32,
 * where the loop wraps.
 */
#include "song_book.h"

#include <array>
#include <vector>

namespace racer::synth {

namespace {
using I = Instrument;

// `beat` counts from the start of the song, so callers add the start of the bar themselves. Pitch
// is in semitones: adding 12 moves a note up an octave.
void add(Song& s, double beat, double length, int pitch, float velocity, Instrument instrument) {
  s.notes.push_back(Note{beat, length, pitch, velocity, instrument});
}

struct Phrase {
  double beat, length;
  int pitch;
};
}  // namespace

Song SongBook::drive() {
  Song s;
  s.name = "drive";
  s.bpm = 120.0;
  s.bars = 8;
  s.seed = 101;
  // Am | F | C | G, twice; the hook comes in on the second time round.
  struct Chord {
    // The bass plays the root, while pad and arpeggio share the voicing. The voicings are inverted
    // so that neighbouring chords move by small steps: Am to F only shifts 64 to 65.
    int root;
    std::array<int, 3> voicing;
  };
  static constexpr std::array<Chord, 4> kChords = {Chord{45, {57, 60, 64}}, Chord{41, {57, 60, 65}},
                                                   Chord{36, {55, 60, 64}}, Chord{43, {55, 59, 62}}};
  static constexpr std::array<int, 16> kArp = {0, 1, 2, 3, 1, 2, 3, 2, 0, 1, 2, 3, 2, 3, 1, 2};
  for (int bar = 0; bar < s.bars; ++bar) {
    const double b0 = bar * 4.0;
    const Chord& chord = kChords[size_t(bar % 4)];
    for (int beat = 0; beat < 4; ++beat) {
      add(s, b0 + beat, 0.5, 36, 0.95f, I::Kick);
      if (beat % 2 == 1) {
        add(s, b0 + beat, 0.5, 60, 0.8f, I::Clap);
        add(s, b0 + beat, 0.5, 60, 0.5f, I::Snare);
      }
    }
    for (int step = 0; step < 16; ++step) {
      // Sixteenths 2, 6, 10 and 14 fall halfway between beats and get the accent of 0.7; odd ones
      // are weakest at 0.35, and those on the beat get 0.45.
      const float vel = step % 4 == 2 ? 0.7f : step % 2 == 1 ? 0.35f : 0.45f;
      // In every second bar the open hat replaces the closed one at beat 3.5; without the
      // `continue` both would sound at once.
      if (bar % 2 == 1 && step == 14) {
        add(s, b0 + step * 0.25, 0.5, 60, 0.5f, I::OpenHat);
        continue;
      }
      add(s, b0 + step * 0.25, 0.25, 60, vel, I::ClosedHat);
    }
    // Even eighths play the root and odd ones the octave above, softer. A length of 0.42 in a slot
    // of 0.5 beats leaves a gap of 0.04 s at 120 bpm before the next note.
    for (int eighth = 0; eighth < 8; ++eighth)
      add(s, b0 + eighth * 0.5, 0.42, chord.root + (eighth % 2 ? 12 : 0), eighth % 2 ? 0.72f : 0.92f,
          I::SynthBass);
    for (int note : chord.voicing) add(s, b0, 3.9, note, 0.55f, I::Pad);
    for (int step = 0; step < 16; ++step) {
      const int idx = kArp[size_t(step)];
      // Index 3 is not a voicing entry but the lowest note raised one octave more than the others:
      // over Am, indices 0 to 3 give 69, 72, 76 and 81.
      const int pitch = idx < 3 ? chord.voicing[size_t(idx)] + 12 : chord.voicing[0] + 24;
      add(s, b0 + step * 0.25, 0.22, pitch, step % 4 == 0 ? 0.75f : 0.55f, I::Pluck);
    }
  }
  add(s, 0.0, 1.0, 60, 0.5f, I::Crash);
  // Beat 16 opens the fifth bar, so the hook rests through the first four; its last note ends at
  // 31.9, just before the loop point.
  static const std::vector<Phrase> kHook = {
      {16.0, 1.5, 76}, {17.5, 0.5, 74}, {18.0, 1.0, 72}, {19.0, 1.0, 74},  // Am
      {20.0, 1.5, 77}, {21.5, 0.5, 76}, {22.0, 1.0, 72}, {23.0, 1.0, 69},  // F
      {24.0, 1.0, 67}, {25.0, 1.0, 72}, {26.0, 1.0, 76}, {27.0, 1.0, 79},  // C
      {28.0, 2.5, 74}, {30.5, 0.5, 71}, {31.0, 0.9, 74},                   // G
  };
  for (const Phrase& p : kHook) add(s, p.beat, p.length, p.pitch, 0.7f, I::Lead);

  s.channel(I::Kick) = {0.7f, 0.0f, 0.0f, 0.0f};
  s.channel(I::Clap) = {1.2f, 0.0f, 0.25f, 0.0f};
  s.channel(I::Snare) = {0.45f, 0.0f, 0.1f, 0.0f};
  s.channel(I::ClosedHat) = {1.1f, 0.0f, 0.0f, 0.0f};
  s.channel(I::OpenHat) = {1.6f, 0.0f, 0.05f, 0.0f};
  s.channel(I::Crash) = {0.6f, 0.0f, 0.1f, 0.0f};
  s.channel(I::SynthBass) = {0.52f, 0.0f, 0.0f, 0.55f};
  s.channel(I::Pad) = {0.42f, 0.0f, 0.3f, 0.8f};
  s.channel(I::Pluck) = {0.9f, 0.35f, 0.1f, 0.3f};
  s.channel(I::Lead) = {0.33f, 0.3f, 0.25f, 0.0f};
  s.delayBeats = 0.75;
  s.delayFeedback = 0.35f;
  s.delayReturn = 0.5f;
  s.reverbSize = 0.84f;
  s.reverbReturn = 0.3f;
  s.drive = 1.3f;
  return s;
}

Song SongBook::rock() {
  Song s;
  s.name = "rock";
  s.bpm = 140.0;
  s.bars = 8;
  s.seed = 202;
  // E5 | E5 | G5 | A5 | E5 | E5 | C5 | D5
  static constexpr std::array<int, 8> kRoots = {40, 40, 43, 45, 40, 40, 48, 50};
  struct Hit {
    double beat, length;
    float velocity;
  };
  // Open accents on 1, the "and" of 2 and 4; palm-muted chugs between.
  static constexpr std::array<Hit, 7> kRhythm = {Hit{0.0, 0.45, 1.0f},  Hit{0.5, 0.25, 0.5f},
                                                 Hit{1.0, 0.25, 0.5f},  Hit{1.5, 0.45, 0.95f},
                                                 Hit{2.0, 0.25, 0.5f},  Hit{2.5, 0.25, 0.5f},
                                                 Hit{3.0, 0.9, 1.0f}};
  for (int bar = 0; bar < s.bars; ++bar) {
    const double b0 = bar * 4.0;
    // There is one root per bar and no wrap-around, so raising `bars` above 8 would read past the
    // table.
    const int root = kRoots[size_t(bar)];
    const bool fill = bar == s.bars - 1;
    for (const Hit& h : kRhythm) add(s, b0 + h.beat, h.length, root, h.velocity, I::PowerChord);
    for (int eighth = 0; eighth < 8; ++eighth)
      add(s, b0 + eighth * 0.5, 0.4, root - 12, eighth == 0 ? 0.95f : 0.8f, I::RockBass);
    add(s, b0, 0.5, 36, 1.0f, I::Kick);
    add(s, b0 + 2.0, 0.5, 36, 0.9f, I::Kick);
    add(s, b0 + 2.5, 0.5, 36, 0.85f, I::Kick);
    if (bar % 2 == 1 && !fill) add(s, b0 + 3.5, 0.5, 36, 0.75f, I::Kick);
    add(s, b0 + 1.0, 0.5, 60, 0.95f, I::Snare);
    // The last bar is a fill: the snare on beat 3 and the last two closed hats give way to four
    // snare sixteenths of rising velocity. The extra kick at 3.5, normal in odd-numbered `bar`
    // values, is left out above for the same reason.
    if (!fill) {
      add(s, b0 + 3.0, 0.5, 60, 0.95f, I::Snare);
      for (int eighth = 0; eighth < 8; ++eighth)
        add(s, b0 + eighth * 0.5, 0.25, 60, eighth % 2 ? 0.55f : 0.75f, I::ClosedHat);
    } else {
      for (int eighth = 0; eighth < 6; ++eighth)
        add(s, b0 + eighth * 0.5, 0.25, 60, eighth % 2 ? 0.55f : 0.75f, I::ClosedHat);
      const std::array<float, 4> rise = {0.6f, 0.7f, 0.82f, 0.95f};
      for (int k = 0; k < 4; ++k) add(s, b0 + 3.0 + 0.25 * k, 0.25, 60, rise[size_t(k)], I::Snare);
    }
    // Crashes land on `bar` 0 and 4: the top of the loop and the entry of the riff at beat 16.
    if (bar % 4 == 0) add(s, b0, 1.0, 60, 0.75f, I::Crash);
  }
  static const std::vector<Phrase> kRiff = {
      {16.0, 0.5, 71}, {16.5, 0.5, 74}, {17.0, 1.5, 76}, {18.5, 0.5, 74}, {19.0, 1.0, 71},  // E
      {20.0, 1.5, 79}, {21.5, 0.5, 76}, {22.0, 2.0, 74},                                    // E
      {24.0, 0.5, 72}, {24.5, 0.5, 74}, {25.0, 1.0, 76}, {26.0, 1.0, 79}, {27.0, 1.0, 76},  // C
      {28.0, 2.0, 74}, {30.0, 1.0, 78}, {31.0, 0.9, 81},                                    // D
  };
  for (const Phrase& p : kRiff) add(s, p.beat, p.length, p.pitch, 0.8f, I::LeadGuitar);

  s.channel(I::Kick) = {0.6f, 0.0f, 0.0f, 0.0f};
  s.channel(I::Snare) = {0.55f, 0.0f, 0.3f, 0.0f};
  s.channel(I::ClosedHat) = {1.0f, 0.0f, 0.0f, 0.0f};
  s.channel(I::Crash) = {0.45f, 0.0f, 0.1f, 0.0f};
  s.channel(I::RockBass) = {0.55f, 0.0f, 0.0f, 0.2f};
  s.channel(I::PowerChord) = {0.55f, 0.0f, 0.12f, 0.0f};
  s.channel(I::LeadGuitar) = {0.5f, 0.25f, 0.25f, 0.0f};
  s.delayBeats = 0.5;
  s.delayFeedback = 0.25f;
  s.delayReturn = 0.4f;
  s.reverbSize = 0.8f;
  s.reverbReturn = 0.3f;
  s.duckSeconds = 0.08f;
  s.drive = 1.5f;
  return s;
}

Song SongBook::menu() {
  Song s;
  s.name = "menu";
  s.bpm = 80.0;
  s.bars = 8;
  s.sampleRate = 22050;
  s.seed = 303;
  // Cmaj7 | Am7 | Fmaj7 | Gsus2, two bars each.
  struct Chord {
    int sub;
    std::array<int, 4> voicing;
  };
  static constexpr std::array<Chord, 4> kChords = {Chord{36, {48, 55, 59, 64}}, Chord{33, {45, 52, 60, 67}},
                                                   Chord{41, {53, 57, 60, 64}}, Chord{43, {50, 55, 57, 62}}};
  // Each chord fills two bars, so chord k starts at beat 8k and the four of them cover all 8 bars.
  // The pad stops half a beat and the sub bass a whole beat before the next chord, leaving room
  // for their releases.
  for (size_t k = 0; k < kChords.size(); ++k) {
    const double b0 = double(k) * 8.0;
    for (int note : kChords[k].voicing) add(s, b0, 7.5, note, 0.6f, I::AmbientPad);
    add(s, b0, 7.0, kChords[k].sub, 0.8f, I::SubBass);
  }
  static const std::vector<Phrase> kBells = {
      {0.0, 1.0, 76},  {1.5, 1.0, 79},  {3.0, 1.0, 84},  {5.0, 1.0, 83},  {6.5, 1.5, 79},   // Cmaj7
      {8.0, 1.0, 76},  {9.5, 1.0, 72},  {11.0, 1.0, 79}, {12.5, 1.0, 81}, {14.0, 2.0, 76},  // Am7
      {16.0, 1.0, 77}, {17.5, 1.0, 81}, {19.0, 1.0, 84}, {20.5, 1.0, 88}, {22.5, 1.5, 84},  // Fmaj7
      {24.0, 1.0, 74}, {25.5, 1.0, 79}, {27.0, 1.0, 81}, {29.0, 1.0, 86}, {30.5, 1.5, 83},  // Gsus2
  };
  for (const Phrase& p : kBells) add(s, p.beat, p.length, p.pitch, 0.45f, I::Bell);

  s.channel(I::AmbientPad) = {0.5f, 0.0f, 0.5f, 0.0f};
  s.channel(I::SubBass) = {0.25f, 0.0f, 0.0f, 0.0f};
  s.channel(I::Bell) = {0.35f, 0.45f, 0.6f, 0.0f};
  s.delayBeats = 1.5;
  s.delayFeedback = 0.45f;
  s.delayReturn = 0.5f;
  s.reverbSize = 0.9f;
  s.reverbReturn = 0.5f;
  s.drive = 1.0f;
  s.peak = 0.85f;
  return s;
}

}  // namespace racer::synth
