/*
 * Loading fills the public lists through reflect, then copies each into factory_. The channel
 * switch in colourValues is the single mapping from channel to list, used by the copying loop and
 * by outside callers.
 */
#include "data/player_prefs_data.h"

#include "platform/core/errors.h"
#include "platform/scene/reflect.h"

namespace racer {

void PlayerPrefsData::readFields(JsonReader& reader) {
  reflect(reader);
  // Must follow reflect: taken earlier, the copy would miss the values just read.
  keepAsFactoryColours();
}

void PlayerPrefsData::keepAsFactoryColours() {
  // Slot i takes kAllColourChannels[i], but factoryValue looks up by enum value, so both orders
  // must agree; AlphaGlass is 9 in each.
  for (size_t i = 0; i < kColourChannelCount; ++i)
    factory_[i] = colourValues(*this, kAllColourChannels[i]);
}

// One non-const reflect serves reading and writing, hence the cast.
void PlayerPrefsData::writeFields(JsonWriter& writer) const { const_cast<PlayerPrefsData*>(this)->reflect(writer); }

float PlayerPrefsData::factoryValue(ColourChannel channel, int car) const {
  const std::vector<float>& values = factory_[size_t(channel)];
  // Lengths are checked per channel: with three entries, cars 0 to 2 get their own values, while 3
  // or -1 gets the default.
  if (car < 0 || size_t(car) >= values.size()) return keys::colourDefault(channel);
  return values[size_t(car)];
}

std::vector<float>& colourValues(PlayerPrefsData& prefs, ColourChannel channel) {
  switch (channel) {
    case ColourChannel::Red: return prefs.redValues;
    case ColourChannel::Blue: return prefs.blueValues;
    case ColourChannel::Green: return prefs.greenValues;
    case ColourChannel::RedGlow: return prefs.redGlowValues;
    case ColourChannel::BlueGlow: return prefs.blueGlowValues;
    case ColourChannel::GreenGlow: return prefs.greenGlowValues;
    case ColourChannel::RedGlass: return prefs.redGlassValues;
    case ColourChannel::BlueGlass: return prefs.blueGlassValues;
    case ColourChannel::GreenGlass: return prefs.greenGlassValues;
    case ColourChannel::AlphaGlass: return prefs.alphaGlassValues;
    case ColourChannel::RedBrake: return prefs.redBrakeValues;
    case ColourChannel::BlueBrake: return prefs.blueBrakeValues;
    case ColourChannel::GreenBrake: return prefs.greenBrakeValues;
    case ColourChannel::RedRim: return prefs.redRimValues;
    case ColourChannel::BlueRim: return prefs.blueRimValues;
    case ColourChannel::GreenRim: return prefs.greenRimValues;
  }
  RACER_ASSERT(false && "unknown colour channel");
  return prefs.redValues;
}

const std::vector<float>& colourValues(const PlayerPrefsData& prefs, ColourChannel channel) {
  // Borrows the switch above; the list is handed back as const.
  return colourValues(const_cast<PlayerPrefsData&>(prefs), channel);
}

}  // namespace racer
