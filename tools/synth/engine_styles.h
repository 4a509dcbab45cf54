#pragma once
// EngineStyles: the engine characters the cars choose from. Each style has four loops,
// engine_<style>_{low,high}_{on,off}.wav: low and high revs, on and off the throttle.
// The game bends a loop's pitch by (current revs / loop revs).
#include <string>
#include <vector>

#include "engine_synth.h"

namespace racer::synth {

struct EngineStyle {
  std::string name;         ///< file name part ("v8")
  std::string description;  ///< one line for the sound list
  EngineCharacter character;
  float lowRpm = 1000.0f;   ///< speed of the low loops (rev/min)
  float highRpm = 6000.0f;  ///< speed of the high loops (rev/min, > lowRpm)
  uint64_t seed = 1;        ///< roughness seed of the style
};

class EngineStyles {
 public:
  static const std::vector<EngineStyle>& all();
  /// Null when there is no such style.
  static const EngineStyle* find(const std::string& name);
  /// The loop of `style` at its low or high speed, on or off the throttle.
  static EngineSettings loopSettings(const EngineStyle& style, bool high, bool onThrottle);
  /// "engine_<style>_<low|high>_<on|off>"
  static std::string loopName(const EngineStyle& style, bool high, bool onThrottle);
};

}  // namespace racer::synth
