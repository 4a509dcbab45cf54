/*
 * Builds the text keys under which progress is saved and the scene name of a race. The per-car
 * keys, the colour keys and most race keys go through numbered, which joins a fixed text and a
 * number without a separator. Writers and readers share these functions, so changing a text here
 * cuts existing saves off from their values.
 */
#include "data/saved_keys.h"

#include <stdexcept>

#include "data/race_data.h"
#include "platform/core/errors.h"

namespace racer {
namespace keys {

std::string numbered(std::string_view text, int number) {
  RACER_ASSERT(number >= 0);
  std::string key(text);
  key += std::to_string(number);
  return key;
}

std::string carUnlocked(int car) { return numbered("Car Unlocked", car); }

std::string carTopSpeedLevel(int car) { return numbered("CarTopSpeedLevel", car); }
std::string carTorqueLevel(int car) { return numbered("CarTorqueLevel", car); }
std::string carBrakeLevel(int car) { return numbered("CarBrakeLevel", car); }
std::string carTireTractionLevel(int car) { return numbered("CarTireTractionLevel", car); }
std::string carSteerSensitivityLevel(int car) { return numbered("CarSteerSensitivityLevel", car); }

std::string raceLaps(int race) { return numbered("Race ", race) + " Laps"; }
std::string raceReward(int place) {
  // Places count from 1, unlike car and race numbers, which start at 0.
  RACER_ASSERT(place >= 1 && place <= 3);
  return numbered("Race Reward", place);
}
std::string bestTime(int race) { return numbered("Best Time", race); }
// Renaming a race changes this key, so an earlier unlock is no longer found.
std::string raceLock(std::string_view raceName) { return "RaceLock" + std::string(raceName); }
std::string raceName(int race) { return numbered("RaceName", race); }

std::string_view colourKeyText(ColourChannel channel) {
  static constexpr std::string_view kTexts[kColourChannelCount] = {
      "Red",      "Blue",      "Green",      "RedGlow",    "BlueGlow",  "GreenGlow",
      "RedGlass", "BlueGlass", "GreenGlass", "AlphaGlass", "RedBrake",  "BlueBrake",
      "GreenBrake", "RedRim",  "BlueRim",    "GreenRim"};
  // The enum value is the table index, so kTexts must keep the order of ColourChannel: AlphaGlass
  // is value 9 and picks the tenth text.
  const auto i = static_cast<size_t>(channel);
  RACER_ASSERT(i < kColourChannelCount);
  return kTexts[i];
}

std::string colour(ColourChannel channel, int car) { return numbered(colourKeyText(channel), car); }

float colourDefault(ColourChannel channel) {
  switch (channel) {
    case ColourChannel::RedGlow:
    case ColourChannel::BlueGlow:
    case ColourChannel::GreenGlow:
      return 0.0f;
    case ColourChannel::AlphaGlass:
      return 0.5f;
    default:
      return 1.0f;
  }
}

}  // namespace keys

std::string raceSceneName(int race, const RaceData& raceData) {
  // The negative test comes first because the cast would turn -1 into a huge index. An empty name
  // list refuses every race.
  if (race < 0 || size_t(race) >= raceData.raceNames.size())
    throw std::out_of_range("race " + std::to_string(race) + " has no entry in raceNames (" +
                            std::to_string(raceData.raceNames.size()) + " entries)");
  return std::to_string(race) + raceData.raceNames[size_t(race)];
}

}  // namespace racer
