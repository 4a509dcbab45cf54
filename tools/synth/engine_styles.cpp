/*
 * Holds the table of engine presets and turns one of them into the settings for a single loop. The
 * table is built once, on the first call to all(), and find() hands out pointers into it.
 * loopSettings() copies the preset's character and chooses speed, level and seed from the two
 * flags, and loopName() names the loop from the same flags.
 */
#include "engine_styles.h"

#include "rng.h"

namespace racer::synth {

namespace {
// Each block starts from a fresh EngineStyle, so a field it leaves out keeps its default and takes
// nothing from the style before.
std::vector<EngineStyle> makeStyles() {
  std::vector<EngineStyle> styles;

  {  // A small inline four: buzzy and a little tinny, thin at the bottom.
    EngineStyle s;
    s.name = "four";
    s.description = "small four-cylinder: buzzy, light";
    EngineCharacter& c = s.character;
    c.cylinders = 4;
    c.cylinderSpread = 0.14f;
    c.firingSpread = 0.03f;
    c.jitter = 0.025f;
    c.levelJitter = 0.14f;
    c.riseOnMs = 0.3f;
    c.riseOffMs = 1.0f;
    c.decayOn = 0.2f;
    c.decayOff = 0.34f;
    c.drive = 2.4f;
    c.combustionNoise = 0.32f;
    c.noiseLowHz = 400.0f;
    c.noiseHighHz = 3500.0f;
    c.rumble = 0.08f;
    c.rumbleHz = 160.0f;
    c.exhaust = {Resonance{330.0f, 2.0f, 5.0f}, Resonance{1150.0f, 3.0f, 4.0f}};
    c.lowPassOnHz = 6500.0f;
    c.lowPassOffHz = 2800.0f;
    // Zero turns the whine off, so no level is set.
    c.whineOrder = 0;
    c.crackle = 0.0f;
    s.lowRpm = 1100.0f;
    s.highRpm = 6200.0f;
    s.seed = 4;
    styles.push_back(s);
  }
  {  // A cross-plane V8: the uneven bank-to-bank firing gives the deep burble.
    EngineStyle s;
    s.name = "v8";
    s.description = "cross-plane V8: deep, burbling";
    EngineCharacter& c = s.character;
    c.cylinders = 8;
    // One letter per firing in the cycle. Firings 2, 5, 7 and 8 are R and get scaled by
    // bankBalance.
    c.bankPattern = "LRLLRLRR";
    c.bankBalance = 0.62f;
    c.cylinderSpread = 0.08f;
    c.firingSpread = 0.04f;
    c.jitter = 0.02f;
    c.levelJitter = 0.16f;
    c.riseOnMs = 0.5f;
    c.riseOffMs = 1.5f;
    c.decayOn = 0.3f;
    c.decayOff = 0.5f;
    c.drive = 1.9f;
    c.combustionNoise = 0.24f;
    c.noiseLowHz = 200.0f;
    c.noiseHighHz = 2200.0f;
    c.rumble = 0.12f;
    c.rumbleHz = 140.0f;
    c.exhaust = {Resonance{115.0f, 1.4f, 6.0f}, Resonance{460.0f, 2.0f, 3.0f}};
    c.lowPassOnHz = 4500.0f;
    c.lowPassOffHz = 1900.0f;
    c.whineOrder = 0;
    // The chance of a pop per firing, off the throttle only: about one in twenty.
    c.crackle = 0.05f;
    s.lowRpm = 850.0f;
    s.highRpm = 5600.0f;
    s.seed = 8;
    styles.push_back(s);
  }
  {  // A high-revving straight six: smooth, raspy at the top, with a little gear whine.
    EngineStyle s;
    s.name = "sports";
    s.description = "high-revving sports six: smooth, rasping scream";
    EngineCharacter& c = s.character;
    c.cylinders = 6;
    c.cylinderSpread = 0.05f;
    c.firingSpread = 0.015f;
    c.jitter = 0.02f;
    c.levelJitter = 0.1f;
    c.riseOnMs = 0.2f;
    c.riseOffMs = 0.8f;
    c.decayOn = 0.17f;
    c.decayOff = 0.3f;
    c.drive = 2.9f;
    c.combustionNoise = 0.2f;
    c.noiseLowHz = 800.0f;
    c.noiseHighHz = 6000.0f;
    c.rumble = 0.04f;
    c.rumbleHz = 200.0f;
    c.exhaust = {Resonance{620.0f, 2.0f, 4.0f}, Resonance{1800.0f, 3.0f, 5.0f}};
    c.lowPassOnHz = 9000.0f;
    c.lowPassOffHz = 4000.0f;
    // Cycles per crank turn: at 8800 rev/min that is 1320 Hz.
    c.whineOrder = 9;
    c.whineLevel = 0.03f;
    c.crackle = 0.06f;
    s.lowRpm = 1600.0f;
    s.highRpm = 8800.0f;
    s.seed = 6;
    styles.push_back(s);
  }
  return styles;
}
}  // namespace

const std::vector<EngineStyle>& EngineStyles::all() {
  // Never changed after it is built, so references and pointers into it stay valid.
  static const std::vector<EngineStyle> styles = makeStyles();
  return styles;
}

const EngineStyle* EngineStyles::find(const std::string& name) {
  for (const EngineStyle& s : all())
    if (s.name == name) return &s;
  return nullptr;
}

EngineSettings EngineStyles::loopSettings(const EngineStyle& style, bool high, bool onThrottle) {
  EngineSettings s;
  s.character = style.character;
  s.rpm = high ? style.highRpm : style.lowRpm;
  s.onThrottle = onThrottle;
  s.seconds = 1.5f;
  s.sampleRate = 44100;
  s.level = onThrottle ? 0.24f : 0.14f;  // coasting sits about 5 dB under pulling
  // The flags pack into 0 to 3 (high and off gives 2), so the four loops of a style mix different
  // values into its seed.
  s.seed = Rng::mix(style.seed, uint64_t(high) * 2 + uint64_t(onThrottle));
  return s;
}

std::string EngineStyles::loopName(const EngineStyle& style, bool high, bool onThrottle) {
  // For example "engine_v8_high_off".
  return "engine_" + style.name + (high ? "_high" : "_low") + (onThrottle ? "_on" : "_off");
}

}  // namespace racer::synth
