#pragma once
// EngineSynth: seamless engine loops at one steady speed. The game plays one loop per
// rev range and throttle state and bends its pitch with the revs.
//
// Each firing sends an exhaust pulse (a fast rise and a decay) into the pipe; the pulse
// train gives the harmonics of the firing frequency. Cylinders differ a little in level
// and timing, and every firing varies slightly, which adds the lines between the firing
// harmonics that make an engine sound rough rather than like a buzzer. Each firing also
// carries a burst of combustion noise; a steady low rumble, the pipe's resonances, a
// soft saturation and a muffling low-pass finish the sound. Off the throttle the pulses
// are softer and duller and some characters pop on the overrun.
//
// A loop holds a whole number of engine cycles, and everything that varies (the random
// per-firing changes, the noise) is laid out over the loop itself and wraps around, so
// the last sample leads into the first exactly as any sample leads into the next.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace racer::synth {

/// A peaking resonance of the exhaust.
struct Resonance {
  float hz = 0.0f;      ///< centre (Hz, 0 = none)
  float q = 1.0f;       ///< sharpness (> 0)
  float gainDb = 0.0f;  ///< boost (dB, -24..24)
};

/// What kind of engine it is: everything that does not depend on speed or throttle.
struct EngineCharacter {
  int cylinders = 4;             ///< firings per engine cycle of two crank turns (1..16)
  std::string bankPattern;       ///< exhaust bank of each firing in firing order ("LRLLRLRR"); empty = one pipe
  float bankBalance = 1.0f;      ///< pulse level of bank R relative to bank L (0..1)
  float cylinderSpread = 0.1f;   ///< fixed level difference between cylinders (fraction, 0..0.5)
  float firingSpread = 0.02f;    ///< fixed timing offset per cylinder (fraction of a firing interval, 0..0.3)
  float jitter = 0.02f;          ///< random timing change per firing (fraction of a firing interval, 0..0.2)
  float levelJitter = 0.1f;      ///< random level change per firing (fraction, 0..0.6)
  float riseOnMs = 0.4f;         ///< exhaust pulse rise on throttle (ms, > 0)
  float riseOffMs = 1.2f;        ///< exhaust pulse rise off throttle (ms, > 0)
  float decayOn = 0.22f;         ///< pulse decay on throttle (fraction of a firing interval, 0.02..1)
  float decayOff = 0.4f;         ///< pulse decay off throttle (fraction of a firing interval, 0.02..1)
  float drive = 2.0f;            ///< saturation on throttle (1 = clean, 1..8); off throttle uses its square root
  float combustionNoise = 0.3f;  ///< noise burst per firing (relative to the pulses, 0..1)
  float noiseLowHz = 300.0f;     ///< combustion noise band, lower edge (Hz, > 0)
  float noiseHighHz = 3000.0f;   ///< combustion noise band, upper edge (Hz, > noiseLowHz)
  float rumble = 0.05f;          ///< steady low noise (relative to the pulses, 0..1)
  float rumbleHz = 180.0f;       ///< upper edge of the rumble (Hz, > 0)
  std::array<Resonance, 2> exhaust{};  ///< pipe resonances
  float lowPassOnHz = 6000.0f;   ///< muffler corner on throttle (Hz, > 0)
  float lowPassOffHz = 2500.0f;  ///< muffler corner off throttle (Hz, > 0)
  int whineOrder = 0;            ///< mechanical whine in multiples of crank speed (0 = none, 0..40)
  float whineLevel = 0.0f;       ///< whine level (fraction of the peak, 0..0.2)
  float crackle = 0.0f;          ///< chance of an overrun pop per firing off throttle (0..1)
};

struct EngineSettings {
  EngineCharacter character;
  float rpm = 3000.0f;     ///< crank speed (rev/min, 300..15000)
  bool onThrottle = true;  ///< pulling (true) or coasting (false)
  float seconds = 1.5f;    ///< loop length aimed for (s, 0.2..10); the exact length holds whole engine cycles
  int sampleRate = 44100;  ///< Hz (8000..192000)
  float level = 0.24f;     ///< RMS level of the result (0..0.5), lowered if the peak would pass peakLimit
  float peakLimit = 0.95f; ///< highest peak allowed (0..0.99)
  uint64_t seed = 1;       ///< varies the firing-to-firing roughness
};

struct EngineLoop {
  std::vector<float> samples;  ///< mono, loops seamlessly
  size_t frames = 0;           ///< loop length in samples
  double rpm = 0.0;            ///< the exact speed of the loop (rev/min), near the asked one
  double firingHz = 0.0;       ///< firings per second
  double cycleHz = 0.0;        ///< engine cycles (two crank turns) per second
  int cycles = 0;              ///< engine cycles in the loop
};

class EngineSynth {
 public:
  /// Firings per second of a four-stroke engine at `rpm`.
  static double firingFrequency(const EngineCharacter& character, double rpm);
  /// The loop's length and exact speed without rendering it (samples left empty).
  static EngineLoop timing(const EngineSettings& settings);
  static EngineLoop render(const EngineSettings& settings);
};

}  // namespace racer::synth
