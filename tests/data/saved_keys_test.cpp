// The saved key texts for sample numbers, the colour key table and the race
// scene name rule.
#include <gtest/gtest.h>

#include <set>

#include "data/race_data.h"
#include "data/saved_keys.h"

namespace racer {
namespace {

// The expected texts are written out in full and not built with the key functions, so a change to
// the format of a key fails here. That matters because values saved under an old text are not
// found under a new one. The samples include 0 and two-digit numbers to show that nothing is
// padded, and the lap key is the one with its number in the middle, as in "Race 3 Laps".
TEST(SavedKeys, NumberedKeysAppendTheDecimalDigits) {
  struct Case {
    // Held as a string, so the comparison with the expected literal is by characters and not by
    // address.
    std::string key;
    const char* expected;
  } cases[] = {
      {keys::carUnlocked(3), "Car Unlocked3"},
      {keys::carUnlocked(0), "Car Unlocked0"},
      {keys::carTopSpeedLevel(3), "CarTopSpeedLevel3"},
      {keys::carTorqueLevel(3), "CarTorqueLevel3"},
      {keys::carBrakeLevel(3), "CarBrakeLevel3"},
      {keys::carTireTractionLevel(3), "CarTireTractionLevel3"},
      {keys::carSteerSensitivityLevel(12), "CarSteerSensitivityLevel12"},
      {keys::raceLaps(3), "Race 3 Laps"},
      {keys::raceLaps(10), "Race 10 Laps"},
      {keys::raceLaps(0), "Race 0 Laps"},
      {keys::bestTime(10), "Best Time10"},
      {keys::bestTime(0), "Best Time0"},
      {keys::raceName(10), "RaceName10"},
      {keys::raceReward(1), "Race Reward1"},
      {keys::raceReward(3), "Race Reward3"},
      {keys::raceLock("Harbour Night"), "RaceLockHarbour Night"},
      {keys::colour(ColourChannel::Red, 3), "Red3"},
      {keys::colour(ColourChannel::GreenGlow, 10), "GreenGlow10"},
      {keys::colour(ColourChannel::AlphaGlass, 0), "AlphaGlass0"},
      {keys::colour(ColourChannel::BlueRim, 3), "BlueRim3"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
}

// These constants are both key names and stored values, such as the texts for true and false, so
// changing either kind breaks the match with what is already in a store.
TEST(SavedKeys, FixedKeysAndValues) {
  struct Case {
    std::string_view key;
    const char* expected;
  } cases[] = {
      {keys::kCurrentVersion, "CURRENTVERSION"}, {keys::kCurrentVersionValue, "1.04"},
      {keys::kCurrency, "Currency"},             {keys::kVehicleNumber, "Vehicle Number"},
      {keys::kRaceNumber, "Race Number"},        {keys::kUnlocked, "UNLOCKED"},
      {keys::kAutoUnlockNextRace, "AutoUnlockNextRace"},
      {keys::kTrue, "TRUE"},                     {keys::kFalse, "FALSE"},
      {keys::kGameMode, "Game Mode"},            {keys::kSinglePlayer, "SINGLE PLAYER"},
      {keys::kMultiplayer, "MULTIPLAYER"},       {keys::kNumberOfRaces, "NumberOfRaces"},
      {keys::kHostDrop, "HOSTDROP"},             {keys::kSceneReloaded, "SCENERELOADED"},
      {keys::kAudio, "Audio"},                   {keys::kAudioOn, "ON"},
      {keys::kAudioOff, "OFF"},                  {keys::kQuality, "Quality"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.key, c.expected);
  // Compared with a float tolerance, since 9999.99 has no exact binary form.
  EXPECT_FLOAT_EQ(keys::kBestTimeDefault, 9999.99f);
}

TEST(SavedKeys, ColourChannelsHaveDistinctKeysAndNewPlayerDefaults) {
  struct Case {
    ColourChannel channel;
    const char* text;
    // Glow channels start at 0, the glass alpha at 0.5 and the rest at 1.
    float restoreDefault;
  } cases[] = {
      {ColourChannel::Red, "Red", 1},           {ColourChannel::Blue, "Blue", 1},
      {ColourChannel::Green, "Green", 1},       {ColourChannel::RedGlow, "RedGlow", 0},
      {ColourChannel::BlueGlow, "BlueGlow", 0}, {ColourChannel::GreenGlow, "GreenGlow", 0},
      {ColourChannel::RedGlass, "RedGlass", 1}, {ColourChannel::BlueGlass, "BlueGlass", 1},
      {ColourChannel::GreenGlass, "GreenGlass", 1},
      {ColourChannel::AlphaGlass, "AlphaGlass", 0.5f},
      {ColourChannel::RedBrake, "RedBrake", 1}, {ColourChannel::BlueBrake, "BlueBrake", 1},
      {ColourChannel::GreenBrake, "GreenBrake", 1}, {ColourChannel::RedRim, "RedRim", 1},
      {ColourChannel::BlueRim, "BlueRim", 1},   {ColourChannel::GreenRim, "GreenRim", 1},
  };
  // The loop below indexes this table up to kColourChannelCount, so a channel added without a row
  // stops the build here and does not read past the end.
  static_assert(std::size(cases) == kColourChannelCount);
  std::set<std::string_view> seen;
  for (size_t k = 0; k < kColourChannelCount; ++k) {
    // The rows must keep the order of kAllColourChannels, which puts blue before green: Red, Blue,
    // Green.
    EXPECT_EQ(kAllColourChannels[k], cases[k].channel);
    EXPECT_EQ(keys::colourKeyText(cases[k].channel), cases[k].text);
    EXPECT_FLOAT_EQ(keys::colourDefault(cases[k].channel), cases[k].restoreDefault);
    // A set drops duplicates, so its size reaches the channel count only if no two channels share
    // a key. Two that did would overwrite each other's saved colour.
    seen.insert(keys::colourKeyText(cases[k].channel));
  }
  EXPECT_EQ(seen.size(), kColourChannelCount);
}

TEST(RaceSceneName, IsTheRaceNumberFollowedDirectlyByItsName) {
  RaceData data;
  // Eleven names make 10 the last valid race, which tests a two-digit number, and 11 the first one
  // out of range.
  data.raceNames = {"Test Track", "Harbour", "Desert Loop", "A", "B", "C", "D", "E", "F", "G",
                    "Ten"};
  EXPECT_EQ(raceSceneName(0, data), "0Test Track");
  EXPECT_EQ(raceSceneName(2, data), "2Desert Loop");
  EXPECT_EQ(raceSceneName(10, data), "10Ten");
  data.raceNames[2] = "Dune Loop";  // a rename changes the scene and the unlock key
  EXPECT_EQ(raceSceneName(2, data), "2Dune Loop");
  EXPECT_EQ(keys::raceLock(data.raceNames[2]), "RaceLockDune Loop");
  // A number past the list must throw and not give a scene name made of the number alone.
  EXPECT_THROW(raceSceneName(11, data), std::out_of_range);
}

}  // namespace
}  // namespace racer
