#pragma once
// PlayerPrefsData: the colour channels of every car, 0 .. 1 each, indexed by
// car number: body paint, neon underglow, window tint (with its opacity),
// brake calipers and wheel rims. Blue comes before green in every group. One
// shared instance for the whole run; the garage fills it from the saved
// progress and updates one car's entries after each colour purchase.
//
// The values in the file are each car's factory colours: a channel never bought
// (absent from the store) is restored to its factory value, so every car leaves
// the showroom in its own colours. factoryValue() keeps them whatever the run
// later writes into the lists.
#include <array>
#include <vector>

#include "data/saved_keys.h"
#include "platform/assets/data_asset.h"

namespace racer {

class PlayerPrefsData : public DataAsset {
 public:
  std::vector<float> redValues;         ///< body paint red (0..1)
  std::vector<float> blueValues;        ///< body paint blue (0..1)
  std::vector<float> greenValues;       ///< body paint green (0..1)
  std::vector<float> redGlowValues;     ///< neon underglow red (0..1)
  std::vector<float> blueGlowValues;    ///< neon underglow blue (0..1)
  std::vector<float> greenGlowValues;   ///< neon underglow green (0..1)
  std::vector<float> redGlassValues;    ///< window tint red (0..1)
  std::vector<float> blueGlassValues;   ///< window tint blue (0..1)
  std::vector<float> greenGlassValues;  ///< window tint green (0..1)
  std::vector<float> alphaGlassValues;  ///< window tint opacity (0..1)
  std::vector<float> redBrakeValues;    ///< brake caliper red (0..1)
  std::vector<float> blueBrakeValues;   ///< brake caliper blue (0..1)
  std::vector<float> greenBrakeValues;  ///< brake caliper green (0..1)
  std::vector<float> redRimValues;      ///< wheel rim red (0..1)
  std::vector<float> blueRimValues;     ///< wheel rim blue (0..1)
  std::vector<float> greenRimValues;    ///< wheel rim green (0..1)

  template <class V>
  void reflect(V& v) {
    v("redValues", redValues)("blueValues", blueValues)("greenValues", greenValues)(
        "redGlowValues", redGlowValues)("blueGlowValues", blueGlowValues)(
        "greenGlowValues", greenGlowValues)("redGlassValues", redGlassValues)(
        "blueGlassValues", blueGlassValues)("greenGlassValues", greenGlassValues)(
        "alphaGlassValues", alphaGlassValues)("redBrakeValues", redBrakeValues)(
        "blueBrakeValues", blueBrakeValues)("greenBrakeValues", greenBrakeValues)(
        "redRimValues", redRimValues)("blueRimValues", blueRimValues)(
        "greenRimValues", greenRimValues);
  }
  RACER_REFLECT_ASSET()

  /// Channel `channel` of car `car` as the file gave it; the store's plain default
  /// (keys::colourDefault) for a car the file has no entry for, or a record not read from
  /// a file.
  float factoryValue(ColourChannel channel, int car) const;
  /// Takes the lists as they are now as the factory colours (reading the file does this).
  void keepAsFactoryColours();

 private:
  std::array<std::vector<float>, kColourChannelCount> factory_;  // by channel, as read
};

/// The list of one channel, so a loop over kAllColourChannels can restore or save them all:
///   for (auto ch : kAllColourChannels)
///     colourValues(prefs, ch)[car] = store.getFloat(keys::colour(ch, car), prefs.factoryValue(ch, car));
std::vector<float>& colourValues(PlayerPrefsData& prefs, ColourChannel channel);
const std::vector<float>& colourValues(const PlayerPrefsData& prefs, ColourChannel channel);

}  // namespace racer
