#pragma once
// Every key of the saved progress store, written once, here. Numbered keys are
// a fixed text followed directly by the decimal digits of a car or race
// number (no leading zeros): keys::carUnlocked(3) is "Car Unlocked3",
// keys::raceLaps(3) is "Race 3 Laps". Car numbers index the per-car lists of
// PlayableVehicles, race numbers the per-race lists of RaceData.
//
// Value types: ints unless noted; colour channels and best times are floats,
// texts are strings. Readers pass the defaults given next to each key.
#include <array>
#include <string>
#include <string_view>

namespace racer {

class RaceData;

/// The per-car colour channels, in the order PlayerPrefsData declares them.
enum class ColourChannel {
  Red, Blue, Green,                       // body paint
  RedGlow, BlueGlow, GreenGlow,           // neon underglow
  RedGlass, BlueGlass, GreenGlass, AlphaGlass,  // window tint and its opacity
  RedBrake, BlueBrake, GreenBrake,        // brake calipers
  RedRim, BlueRim, GreenRim,              // wheel rims
};
inline constexpr size_t kColourChannelCount = 16;
inline constexpr std::array<ColourChannel, kColourChannelCount> kAllColourChannels = {
    ColourChannel::Red,        ColourChannel::Blue,       ColourChannel::Green,
    ColourChannel::RedGlow,    ColourChannel::BlueGlow,   ColourChannel::GreenGlow,
    ColourChannel::RedGlass,   ColourChannel::BlueGlass,  ColourChannel::GreenGlass,
    ColourChannel::AlphaGlass, ColourChannel::RedBrake,   ColourChannel::BlueBrake,
    ColourChannel::GreenBrake, ColourChannel::RedRim,     ColourChannel::BlueRim,
    ColourChannel::GreenRim};

namespace keys {

// ---- Version ------------------------------------------------------------------------------
/// string: version of the saved data; any other value wipes the store at garage start.
inline constexpr std::string_view kCurrentVersion = "CURRENTVERSION";
inline constexpr std::string_view kCurrentVersionValue = "1.04";

// ---- Money, car and race choice -------------------------------------------------------------
/// int: the player's money (default, garage and race alike: PlayableVehicles startingCurrency).
inline constexpr std::string_view kCurrency = "Currency";
/// int: the player's current car number (default 0).
inline constexpr std::string_view kVehicleNumber = "Vehicle Number";
/// int: the race last chosen / being run (default 0).
inline constexpr std::string_view kRaceNumber = "Race Number";

/// int: 1 = car bought (default 0). "Car Unlocked" + car.
std::string carUnlocked(int car);
inline constexpr int kCarUnlockedValue = 1;

// ---- Upgrade levels, int 0 .. 9, default 0 ---------------------------------------------------
std::string carTopSpeedLevel(int car);          ///< "CarTopSpeedLevel" + car
std::string carTorqueLevel(int car);            ///< "CarTorqueLevel" + car
std::string carBrakeLevel(int car);             ///< "CarBrakeLevel" + car
std::string carTireTractionLevel(int car);      ///< "CarTireTractionLevel" + car
std::string carSteerSensitivityLevel(int car);  ///< "CarSteerSensitivityLevel" + car

// ---- Races -------------------------------------------------------------------------------------
/// int: laps chosen for the race (default: its current RaceData raceLaps entry).
/// "Race " + race + " Laps".
std::string raceLaps(int race);
/// int: reward of finishing place 1, 2 or 3 in the race being started. "Race Reward" + place.
std::string raceReward(int place);
/// float: best finishing time of the race in seconds. "Best Time" + race.
std::string bestTime(int race);
inline constexpr float kBestTimeDefault = 9999.99f;
/// string: kUnlocked = the race is unlocked; anything else means locked. "RaceLock" + name
/// (keyed by the race's name, not its number).
std::string raceLock(std::string_view raceName);
inline constexpr std::string_view kUnlocked = "UNLOCKED";
/// string: "TRUE" when a race finish unlocks the next race, "FALSE" when not.
inline constexpr std::string_view kAutoUnlockNextRace = "AutoUnlockNextRace";
inline constexpr std::string_view kTrue = "TRUE";
inline constexpr std::string_view kFalse = "FALSE";
/// int: RaceData numberOfRaces, written at garage start.
inline constexpr std::string_view kNumberOfRaces = "NumberOfRaces";
/// string: the race's name, written at garage start for races 1 and up. "RaceName" + race.
std::string raceName(int race);

// ---- Game mode and garage reload ----------------------------------------------------------------
/// string: kSinglePlayer or kMultiplayer.
inline constexpr std::string_view kGameMode = "Game Mode";
inline constexpr std::string_view kSinglePlayer = "SINGLE PLAYER";
inline constexpr std::string_view kMultiplayer = "MULTIPLAYER";
/// string: kSceneReloaded when the garage was reloaded from the multiplayer window.
inline constexpr std::string_view kHostDrop = "HOSTDROP";
inline constexpr std::string_view kSceneReloaded = "SCENERELOADED";

// ---- Colours, float 0 .. 1 ------------------------------------------------------------------------
/// The key text of a channel without the car number ("Red", "AlphaGlass", ...).
std::string_view colourKeyText(ColourChannel channel);
/// float: the channel of a car. Text + car, e.g. colour(ColourChannel::RedGlow, 2) = "RedGlow2".
std::string colour(ColourChannel channel, int car);
/// What a reader passes when the key is missing: 1 for paint, tint, brakes and rims, 0 for
/// glow, 0.5 for the tint opacity (a new player's cars are white, half-tinted, unlit).
float colourDefault(ColourChannel channel);

// ---- Settings ---------------------------------------------------------------------------------------
/// string: kAudioOn (default) or kAudioOff.
inline constexpr std::string_view kAudio = "Audio";
inline constexpr std::string_view kAudioOn = "ON";
inline constexpr std::string_view kAudioOff = "OFF";
/// int: graphics quality level index (default 0).
inline constexpr std::string_view kQuality = "Quality";

/// A fixed text followed by the decimal digits of `number` (>= 0).
std::string numbered(std::string_view text, int number);

}  // namespace keys

/// The scene of race `race`: its number in decimal digits followed directly by its name,
/// e.g. "2Desert Loop". Throws std::out_of_range when raceNames has no entry `race`, which
/// ends the calling step like any other missing data.
std::string raceSceneName(int race, const RaceData& raceData);

}  // namespace racer
