#pragma once
// Economy: the player's money and what it buys, apart from any screen. A car, a colour of a
// car's part, one upgrade level or a race unlock: each purchase checks the price against the
// money itself, writes the new balance and the bought item to the store in one transaction,
// and then updates the shared data assets the garage and the race read. A purchase that is
// refused writes nothing and says why in its result.
//
// The money is the store's "Currency"; a new player who has none stored has the cars'
// startingCurrency, wherever it is read. Nothing else keeps a copy of it.
//
// An Economy holds references to the store and the shared records for as long as one
// handler runs; make one where it is needed (GarageManager::economy()).
#include <array>
#include <cstdint>
#include <string>

#include "data/saved_keys.h"

namespace racer {

class PlayableVehicles;
class PlayerPrefsData;
class ProgressStore;
class RaceData;

/// The five upgrades, each with its own level per car.
enum class Upgrade { TopSpeed, Acceleration, BrakePower, TireTraction, SteerSensitivity };
inline constexpr std::array<Upgrade, 5> kAllUpgrades = {Upgrade::TopSpeed, Upgrade::Acceleration,
                                                        Upgrade::BrakePower, Upgrade::TireTraction,
                                                        Upgrade::SteerSensitivity};

/// The five colour parts of a car.
enum class ColourPart { Paint, Glow, Glass, Brake, Rim };

/// The store channels of one colour part: red, green, blue and, for the glass tint only, the
/// opacity (hasAlpha).
struct ColourChannels {
  ColourChannel red, green, blue, alpha;
  bool hasAlpha;
};
ColourChannels colourChannels(ColourPart part);

/// A colour as the shop's sliders give it (0..1 each); alpha is used by the glass tint only.
struct ShopColour {
  float r = 0, g = 0, b = 0, a = 0;
};

/// What a purchase came to.
struct Purchase {
  enum class Outcome {
    Bought,          ///< paid and written
    NotEnoughMoney,  ///< the price is above the money
    AlreadyOwned,    ///< the car is owned or the race open already
    AtTopLevel,      ///< the upgrade is at Economy::kMaxUpgradeLevel
    NoSuchItem,      ///< a car or race number the records do not have, or a negative price
  };
  Outcome outcome = Outcome::NoSuchItem;
  int32_t price = 0;    ///< what it costs (currency)
  int32_t money = 0;    ///< the money afterwards (unchanged unless bought)
  std::string message;  ///< why it was refused; empty when bought

  bool bought() const { return outcome == Outcome::Bought; }
};

class Economy {
 public:
  /// Highest upgrade level (0 .. 9).
  static constexpr int32_t kMaxUpgradeLevel = 9;

  Economy(ProgressStore& store, PlayableVehicles& cars, PlayerPrefsData& prefs, RaceData& races)
      : store_(store), cars_(cars), prefs_(prefs), races_(races) {}

  /// The player's money: the stored "Currency", or the starting money of a new player.
  int32_t money() const { return moneyIn(store_, cars_); }
  /// The same rule for readers that buy nothing (the race, read-outs).
  static int32_t moneyIn(const ProgressStore& store, const PlayableVehicles& cars);

  /// Prices (currency); a car or race number out of range costs 0.
  int32_t carPrice(int car) const;
  int32_t colourPrice(ColourPart part) const;
  int32_t upgradePrice(Upgrade which) const;
  int32_t raceUnlockPrice(int race) const;
  /// Whether the money covers `price`.
  bool canAfford(int32_t price) const { return price >= 0 && price <= money(); }

  /// The upgrade's level of `car` (0 for a car out of range).
  int32_t upgradeLevel(Upgrade which, int car) const;

  /// What buying would come to now, writing nothing: outcome Bought when the purchase
  /// would go through, else the refusal it would give (the same checks as the buy* below).
  /// The garage asks before it opens a confirm dialog.
  Purchase quoteCar(int car) const;
  Purchase quoteColour(ColourPart part, int car) const;
  Purchase quoteUpgrade(Upgrade which, int car) const;
  Purchase quoteRaceUnlock(int race) const;

  /// Buys car `car` and makes it the stored car ("Vehicle Number").
  Purchase buyCar(int car);
  /// Buys `colour` for `part` of car `car` (stored and in PlayerPrefsData).
  Purchase buyColour(ColourPart part, int car, const ShopColour& colour);
  /// Buys one level of `which` for car `car`.
  Purchase buyUpgrade(Upgrade which, int car);
  /// Buys the unlock of race `race`.
  Purchase unlockRace(int race);

 private:
  /// The refusal for `price`, or a result with outcome Bought when it can be paid.
  Purchase check(int32_t price, const std::string& what) const;
  /// Pays `price` in the open batch: writes the balance. Returns the balance.
  int32_t pay(int32_t price);

  ProgressStore& store_;
  PlayableVehicles& cars_;
  PlayerPrefsData& prefs_;
  RaceData& races_;
};

/// The store key of an upgrade's level of car `car`.
std::string upgradeKey(Upgrade which, int car);

}  // namespace racer
