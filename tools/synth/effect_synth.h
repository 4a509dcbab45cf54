#pragma once
// EffectSynth: the short game sounds. Tyre screech (a loop), the nitro burst, the race
// countdown, the gear shift and the two menu blips. All mono, [-1, 1].
#include <cstdint>
#include <vector>

namespace racer::synth {

/// Sliding tyres: band-passed noise for the scrub plus two squealing tones that wobble
/// and chatter (the tread sticking and slipping). A seamless loop.
struct ScreechSettings {
  float seconds = 2.0f;         ///< loop length (s, 0.5..10; rounded to whole samples)
  float squealHz = 1150.0f;     ///< main squeal pitch (Hz, 300..5000; rounded to whole cycles per loop)
  float secondHz = 1530.0f;     ///< the other tyre's squeal (Hz, 300..5000; rounded likewise)
  float wobbleHz = 14.0f;       ///< pitch wobble depth (Hz, 0..200)
  float chatter = 0.35f;        ///< stick-slip level flutter (0..1)
  float noiseLevel = 0.35f;     ///< scrub noise against the squeal (0..1)
  int sampleRate = 44100;       ///< Hz
  float peak = 0.8f;            ///< peak level (0..0.99)
  uint64_t seed = 11;
};

/// Nitro: an ignition thump, then a jet-like hiss that sweeps up through a flanger with
/// a rising whistle, fading out. A one-shot.
struct NitroSettings {
  float seconds = 2.2f;      ///< length (s, 0.5..6)
  float sweepFromHz = 1200.0f;  ///< hiss band at the start (Hz)
  float sweepToHz = 5200.0f;    ///< hiss band after the sweep (Hz)
  float sweepSeconds = 0.8f;    ///< sweep time (s, > 0)
  float whistleFromHz = 900.0f; ///< whistle pitch at the start (Hz)
  float whistleToHz = 2600.0f;  ///< whistle pitch at the end of the sweep (Hz)
  float thump = 0.8f;           ///< ignition thump level (0..1)
  int sampleRate = 44100;       ///< Hz
  float peak = 0.8f;            ///< peak level (0..0.99)
  uint64_t seed = 21;
};

/// The race start: three equal beeps a fixed step apart, then a longer, higher start
/// tone on the next step. With the defaults the start tone sounds 2 s after the clip starts.
struct CountdownSettings {
  float stepSeconds = 2.0f / 3.0f;  ///< time from one beep to the next (s, > beepSeconds)
  float beepSeconds = 0.16f;        ///< beep length (s, > 0)
  float beepHz = 880.0f;            ///< beep pitch (Hz)
  float startHz = 1760.0f;          ///< start tone pitch (Hz, above beepHz)
  float startSeconds = 0.65f;       ///< start tone length (s, > 0)
  int sampleRate = 44100;           ///< Hz
  float peak = 0.75f;               ///< peak level (0..0.99)
};

/// A gear change: the lever's click out of gear, a short gap, the heavier clunk into
/// the next gear with a low thud. A one-shot.
struct GearShiftSettings {
  float gapSeconds = 0.085f;  ///< from the click out to the clunk in (s, 0.01..0.3)
  float clunkHz = 950.0f;     ///< colour of the metal clunk (Hz)
  float thudHz = 105.0f;      ///< pitch of the low thud (Hz)
  int sampleRate = 44100;     ///< Hz
  float peak = 0.7f;          ///< peak level (0..0.99)
  uint64_t seed = 31;
};

/// A menu blip: two short soft tones, the second starting as the first fades.
/// Rising for select, falling for back.
struct BlipSettings {
  float firstHz = 1318.5f;      ///< first tone (Hz)
  float secondHz = 1975.5f;     ///< second tone (Hz)
  float firstSeconds = 0.055f;  ///< first tone length (s, > 0)
  float secondSeconds = 0.11f;  ///< second tone length (s, > 0)
  int sampleRate = 44100;       ///< Hz
  float peak = 0.6f;            ///< peak level (0..0.99)
};

class EffectSynth {
 public:
  static std::vector<float> tyreScreech(const ScreechSettings& settings);
  static std::vector<float> nitro(const NitroSettings& settings);
  static std::vector<float> countdown(const CountdownSettings& settings);
  static std::vector<float> gearShift(const GearShiftSettings& settings);
  static std::vector<float> blip(const BlipSettings& settings);
};

}  // namespace racer::synth
