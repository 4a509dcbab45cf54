#pragma once
// SoundCatalog: every sound the game ships, with its file name (assets/sounds/<name>.wav),
// what plays it and how to make it. make_sounds writes them all; the tests check them all.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace racer::synth {

enum class SoundKind {
  Loop,     ///< played looped: the end joins the start seamlessly
  OneShot,  ///< played once: starts and ends at silence
};

struct SoundEntry {
  std::string name;         ///< file name without ".wav"
  SoundKind kind = SoundKind::OneShot;
  int sampleRate = 44100;   ///< Hz (22050 or 44100); always mono
  std::string usedBy;       ///< what plays it
  std::string description;  ///< what it sounds like
  std::function<std::vector<float>()> render;  ///< the samples, [-1, 1]; same result every call
};

class SoundCatalog {
 public:
  static const std::vector<SoundEntry>& all();
  /// Null when there is no such sound.
  static const SoundEntry* find(std::string_view name);
};

}  // namespace racer::synth
