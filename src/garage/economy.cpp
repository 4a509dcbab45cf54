/*
 * Turns a wish to buy into a quote and, when the quote passes, into saved changes. A quote checks
 * that the item exists in the records, then that it is not owned or at its top level, and last the
 * price. The buying methods run the same quote again, hand a refusal straight back, and otherwise
 * write the item and the balance in one batch before they touch the shared records. The switch
 * functions tie each enum value to its record field, price and store key, so a new upgrade or
 * colour part needs a case in every switch over that enum.
 */
#include "garage/economy.h"

#include <vector>

#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "platform/store/progress_store.h"
#include "platform/ui/number_format.h"

namespace racer {

namespace {

using C = ColourChannel;
using Outcome = Purchase::Outcome;

// Gives a pointer to member, which the caller applies with .* to a const or a mutable record. A
// value outside the enum falls back to top speed, and upgradeKey does the same, so list and key
// still agree.
std::vector<int32_t> PlayableVehicles::*levelList(Upgrade which) {
  switch (which) {
    case Upgrade::TopSpeed: return &PlayableVehicles::topSpeedLevel;
    case Upgrade::Acceleration: return &PlayableVehicles::torqueLevel;
    case Upgrade::BrakePower: return &PlayableVehicles::brakeTorqueLevel;
    case Upgrade::TireTraction: return &PlayableVehicles::tireTractionLevel;
    case Upgrade::SteerSensitivity: return &PlayableVehicles::steerSensitivityLevel;
  }
  return &PlayableVehicles::topSpeedLevel;
}

const char* upgradeName(Upgrade which) {
  switch (which) {
    case Upgrade::TopSpeed: return "top speed";
    case Upgrade::Acceleration: return "acceleration";
    case Upgrade::BrakePower: return "brake power";
    case Upgrade::TireTraction: return "tire traction";
    case Upgrade::SteerSensitivity: return "steer sensitivity";
  }
  return "upgrade";
}

const char* partName(ColourPart part) {
  switch (part) {
    case ColourPart::Paint: return "paint";
    case ColourPart::Glow: return "neon light";
    case ColourPart::Glass: return "glass tint";
    case ColourPart::Brake: return "brake colour";
    case ColourPart::Rim: return "rim colour";
  }
  return "colour";
}

template <class List>
bool inRange(const List& list, int i) {
  return i >= 0 && size_t(i) < list.size();
}

// The money passed in is the current balance, because a refusal pays nothing.
Purchase refused(Outcome outcome, int32_t price, int32_t money, std::string message) {
  return Purchase{outcome, price, money, std::move(message)};
}

}  // namespace

// Parts without an opacity repeat the red channel as alpha. Callers must test hasAlpha before
// using it, or they would read or overwrite red.
ColourChannels colourChannels(ColourPart part) {
  switch (part) {
    case ColourPart::Paint: return {C::Red, C::Green, C::Blue, C::Red, false};
    case ColourPart::Glow: return {C::RedGlow, C::GreenGlow, C::BlueGlow, C::RedGlow, false};
    case ColourPart::Glass: return {C::RedGlass, C::GreenGlass, C::BlueGlass, C::AlphaGlass, true};
    case ColourPart::Brake: return {C::RedBrake, C::GreenBrake, C::BlueBrake, C::RedBrake, false};
    case ColourPart::Rim: return {C::RedRim, C::GreenRim, C::BlueRim, C::RedRim, false};
  }
  return {C::Red, C::Green, C::Blue, C::Red, false};
}

// Must name the same level that levelList picks: buyUpgrade writes the store through this key and
// the record through that list.
std::string upgradeKey(Upgrade which, int car) {
  switch (which) {
    case Upgrade::TopSpeed: return keys::carTopSpeedLevel(car);
    case Upgrade::Acceleration: return keys::carTorqueLevel(car);
    case Upgrade::BrakePower: return keys::carBrakeLevel(car);
    case Upgrade::TireTraction: return keys::carTireTractionLevel(car);
    case Upgrade::SteerSensitivity: return keys::carSteerSensitivityLevel(car);
  }
  return keys::carTopSpeedLevel(car);
}

// The starting money counts only until the first purchase, when pay() stores a balance.
int32_t Economy::moneyIn(const ProgressStore& store, const PlayableVehicles& cars) {
  return store.getInt(keys::kCurrency, cars.startingCurrency);
}

// A price of 0 here can also mean an unknown car, so quoteCar checks the range itself before it
// asks for the price.
int32_t Economy::carPrice(int car) const { return inRange(cars_.price, car) ? cars_.price[size_t(car)] : 0; }

int32_t Economy::colourPrice(ColourPart part) const {
  switch (part) {
    case ColourPart::Paint: return cars_.paintPrice;
    case ColourPart::Glow: return cars_.glowPrice;
    case ColourPart::Glass: return cars_.glassColorPrice;
    case ColourPart::Brake: return cars_.brakeColorPrice;
    case ColourPart::Rim: return cars_.rimColorPrice;
  }
  return 0;
}

// The price depends on the kind of upgrade only, not on the car or the level reached.
int32_t Economy::upgradePrice(Upgrade which) const {
  switch (which) {
    case Upgrade::TopSpeed: return cars_.upgradeSpeedPrice;
    case Upgrade::Acceleration: return cars_.upgradeAccelerationPrice;
    case Upgrade::BrakePower: return cars_.upgradeBrakesPrice;
    case Upgrade::TireTraction: return cars_.upgradeTiresPrice;
    case Upgrade::SteerSensitivity: return cars_.upgradeSteeringPrice;
  }
  return 0;
}

int32_t Economy::raceUnlockPrice(int race) const {
  return inRange(races_.unlockAmount, race) ? races_.unlockAmount[size_t(race)] : 0;
}

int32_t Economy::upgradeLevel(Upgrade which, int car) const {
  const std::vector<int32_t>& levels = cars_.*levelList(which);
  return inRange(levels, car) ? levels[size_t(car)] : 0;
}

Purchase Economy::check(int32_t price, const std::string& what) const {
  const int32_t have = money();
  // A negative price would pass the next test, and pay() would then add money: 100 minus -50 is
  // 150.
  if (price < 0)
    return refused(Outcome::NoSuchItem, price, have, what + " has a negative price (" + std::to_string(price) + ")");
  // A price equal to the money is accepted: 500 with 500 leaves 0.
  if (price > have)
    return refused(Outcome::NotEnoughMoney, price, have,
                   "Not enough money for " + what + ": $" + formatN0(price) + " with $" + formatN0(have));
  // The money in this result is still the balance before paying; the buying methods replace it
  // with what pay() returns.
  return Purchase{Outcome::Bought, price, have, {}};
}

// Does no check of its own. The caller must have a passing quote, which keeps the balance at 0 or
// above, and an open batch, which keeps payment and item together.
int32_t Economy::pay(int32_t price) {
  const int32_t balance = money() - price;
  store_.setInt(keys::kCurrency, balance);
  return balance;
}

Purchase Economy::quoteCar(int car) const {
  const std::string what = "car " + std::to_string(car);
  // The two lists and the car count are separate fields, so a car must be within all three. The
  // unchecked indexing below and in buyCar relies on this.
  if (!inRange(cars_.price, car) || !inRange(cars_.carUnlocked, car) || car >= cars_.numberOfCars)
    return refused(Outcome::NoSuchItem, 0, money(), "there is no " + what);
  // Ownership is tested before the price, so an owned car is reported as owned even when the money
  // would not cover it.
  if (cars_.carUnlocked[size_t(car)])
    return refused(Outcome::AlreadyOwned, carPrice(car), money(), what + " is owned already");
  return check(carPrice(car), what);
}

Purchase Economy::buyCar(int car) {
  Purchase p = quoteCar(car);
  if (!p.bought()) return p;
  {
    // The inner block ends the batch before the shared record changes.
    ProgressStore::Batch batch(store_);
    store_.setInt(keys::carUnlocked(car), keys::kCarUnlockedValue);
    p.money = pay(p.price);
    store_.setInt(keys::kVehicleNumber, car);
  }
  // From here on quoteCar answers AlreadyOwned for this car.
  cars_.carUnlocked[size_t(car)] = true;
  return p;
}

Purchase Economy::quoteColour(ColourPart part, int car) const {
  const ColourChannels ch = colourChannels(part);
  const std::string what = std::string(partName(part)) + " for car " + std::to_string(car);
  // Each channel is a list with its own length, so each one that will be used is checked.
  // buyColour then indexes them without another test.
  if (car < 0 || car >= cars_.numberOfCars || !inRange(colourValues(prefs_, ch.red), car) ||
      !inRange(colourValues(prefs_, ch.green), car) || !inRange(colourValues(prefs_, ch.blue), car) ||
      (ch.hasAlpha && !inRange(colourValues(prefs_, ch.alpha), car)))
    return refused(Outcome::NoSuchItem, 0, money(), "there is no " + what);
  return check(colourPrice(part), what);
}

// A colour has no owned state: buying the same one again passes the quote and is paid for again.
Purchase Economy::buyColour(ColourPart part, int car, const ShopColour& colour) {
  const ColourChannels ch = colourChannels(part);
  Purchase p = quoteColour(part, car);
  if (!p.bought()) return p;
  {
    ProgressStore::Batch batch(store_);
    p.money = pay(p.price);
    // Stored red, blue, green (then the opacity), like every colour part's keys.
    store_.setFloat(keys::colour(ch.red, car), colour.r);
    store_.setFloat(keys::colour(ch.blue, car), colour.b);
    store_.setFloat(keys::colour(ch.green, car), colour.g);
    if (ch.hasAlpha) store_.setFloat(keys::colour(ch.alpha, car), colour.a);
  }
  // The shared record gets the same values as the store, so a colour window opened later starts
  // from the bought colour.
  colourValues(prefs_, ch.red)[size_t(car)] = colour.r;
  colourValues(prefs_, ch.green)[size_t(car)] = colour.g;
  colourValues(prefs_, ch.blue)[size_t(car)] = colour.b;
  if (ch.hasAlpha) colourValues(prefs_, ch.alpha)[size_t(car)] = colour.a;
  return p;
}

Purchase Economy::quoteUpgrade(Upgrade which, int car) const {
  const std::vector<int32_t>& levels = cars_.*levelList(which);
  const std::string what = std::string(upgradeName(which)) + " for car " + std::to_string(car);
  if (car < 0 || car >= cars_.numberOfCars || !inRange(levels, car))
    return refused(Outcome::NoSuchItem, 0, money(), "there is no " + what);
  const int32_t price = upgradePrice(which);
  // Tested before the price, so a fully upgraded car is refused as AtTopLevel whatever the money
  // is.
  if (levels[size_t(car)] >= kMaxUpgradeLevel)
    return refused(Outcome::AtTopLevel, price, money(), what + " is at the top level already");
  return check(price, what);
}

Purchase Economy::buyUpgrade(Upgrade which, int car) {
  std::vector<int32_t>& levels = cars_.*levelList(which);
  Purchase p = quoteUpgrade(which, car);
  if (!p.bought()) return p;
  // The quote has shown the level to be below the maximum, so this gives 9 at most: 8 becomes 9,
  // and the next quote is refused.
  const int32_t level = levels[size_t(car)] + 1;
  {
    ProgressStore::Batch batch(store_);
    store_.setInt(upgradeKey(which, car), level);
    p.money = pay(p.price);
  }
  levels[size_t(car)] = level;
  return p;
}

Purchase Economy::quoteRaceUnlock(int race) const {
  const std::string what = "race " + std::to_string(race);
  if (race < 0 || race >= races_.numberOfRaces || !inRange(races_.raceNames, race) ||
      !inRange(races_.raceLocked, race) || !inRange(races_.unlockAmount, race))
    return refused(Outcome::NoSuchItem, 0, money(), "there is no " + what);
  if (!races_.raceLocked[size_t(race)])
    return refused(Outcome::AlreadyOwned, raceUnlockPrice(race), money(), what + " is open already");
  return check(raceUnlockPrice(race), what);
}

Purchase Economy::unlockRace(int race) {
  Purchase p = quoteRaceUnlock(race);
  if (!p.bought()) return p;
  {
    ProgressStore::Batch batch(store_);
    p.money = pay(p.price);
    // The key is built from the race's name, not its number. Renaming a race in the records
    // therefore loses sight of an unlock stored under the old name.
    store_.setString(keys::raceLock(races_.raceNames[size_t(race)]), keys::kUnlocked);
  }
  races_.raceLocked[size_t(race)] = false;
  return p;
}

}  // namespace racer
