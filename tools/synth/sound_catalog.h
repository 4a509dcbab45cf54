#pragma once
// SoundCatalog: every sound the game ships, with its file name (assets/sounds/<name>.ogg),
// what plays it and how to make it. make_sounds writes them all; the tests check them all.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "ogg_vorbis_writer.h"

namespace racer::synth {

enum class SoundKind {
  Loop,     ///< played looped: the end joins the start seamlessly
  OneShot,  ///< played once: starts and ends at silence
};

struct SoundEntry {
  std::string name;         ///< file name without ".ogg"
  SoundKind kind = SoundKind::OneShot;
  int sampleRate = 44100;   ///< Hz (22050 or 44100); always mono
  std::string usedBy;       ///< what plays it
  std::string description;  ///< what it sounds like
  std::function<std::vector<float>()> render;  ///< the samples, [-1, 1]; same result every call

  /// How the shipped file is encoded: kOggQuality, and a stream serial number made from the
  /// name (every file keeps its own, the same on every run).
  OggVorbisSettings compression() const;
};

/// Vorbis quality of the shipped sounds (oggenc's -q 6, about 100 kbit/s for these mono sounds):
/// the files keep every octave's level within a few tenths of a dB and the loops' joints
/// within the coding noise, at an eighth of the 16-bit WAV size.
inline constexpr float kOggQuality = 0.6f;

class SoundCatalog {
 public:
  static const std::vector<SoundEntry>& all();
  /// Null when there is no such sound.
  static const SoundEntry* find(std::string_view name);
};

}  // namespace racer::synth
