// The economy without a scene: prices checked against the money, one store transaction per
// purchase, the shared records updated, refusals that write nothing.
#include "garage/economy.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <memory>
#include <string>
#include <vector>

#include "data/playable_vehicles.h"
#include "data/player_prefs_data.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "platform/store/progress_store.h"
#include "support/test_names.h"

namespace racer::test {
namespace {

// Gives every test a fresh in-memory store and three small records: three cars with car 0 owned,
// and two races with race 0 open. economy() ties them together. Purchases write to the store and
// to these same records, so a test reads the effect of a purchase from both sides.
struct Purchases : ::testing::Test {
  std::unique_ptr<ProgressStore> store = ProgressStore::openInMemory();
  PlayableVehicles cars;
  PlayerPrefsData prefs;
  RaceData races;

  Purchases() {
    cars.numberOfCars = 3;
    cars.startingCurrency = 5000;
    // Each per-car list holds exactly numberOfCars entries, so index 3 is the first one past the
    // list; the refusal tests rely on that.
    cars.price = {0, 1000, 2000};
    cars.carUnlocked = {true, false, false};
    for (auto* levels : {&cars.topSpeedLevel, &cars.torqueLevel, &cars.brakeTorqueLevel,
                         &cars.tireTractionLevel, &cars.steerSensitivityLevel})
      *levels = {0, 0, 0};
    // No two items for sale share a price, so a purchase charged at another item's price shows up
    // in the balance.
    cars.paintPrice = 100;
    cars.glowPrice = 200;
    cars.glassColorPrice = 300;
    cars.brakeColorPrice = 400;
    cars.rimColorPrice = 500;
    cars.upgradeSpeedPrice = 510;
    cars.upgradeAccelerationPrice = 520;
    cars.upgradeBrakesPrice = 530;
    cars.upgradeTiresPrice = 540;
    cars.upgradeSteeringPrice = 550;
    // The colour purchase below writes 0.1 to 0.4, so starting every channel at 1 makes an
    // unwritten channel visible.
    for (ColourChannel ch : kAllColourChannels) colourValues(prefs, ch) = {1, 1, 1};
    races.numberOfRaces = 2;
    races.raceNames = {"First", "Second"};
    races.raceLocked = {false, true};
    races.unlockAmount = {0, 1500};
  }
  Economy economy() { return Economy(*store, cars, prefs, races); }
};

// With no stored balance, money() falls back to startingCurrency. The fallback depends on the key
// being absent, not on its value being 0.
TEST_F(Purchases, ANewPlayersMoneyIsTheStartingMoneyUntilSomethingIsBought) {
  EXPECT_EQ(economy().money(), 5000);
  EXPECT_FALSE(store->hasKey(keys::kCurrency));  // reading writes nothing
  store->setInt(keys::kCurrency, 0);
  EXPECT_EQ(economy().money(), 0);  // a stored 0 is money spent, not a new player
}

// The four kinds of purchase, each with what it writes and what it changes in the records.
struct Kind {
  const char* name;
  // Must equal what the fixture sets for the item; the tests derive the starting and remaining
  // balances from it.
  int32_t price;
  std::function<Purchase(Economy&)> buy;
  std::vector<std::string> itemKeys;                  // written with the balance
  // Takes the whole fixture because each kind of purchase shows in a different record.
  std::function<bool(const Purchases&)> recordsShowIt;     // the shared records have the item
};

// Each row buys something the fixture leaves unowned, at an index above 0, so a key or record
// entry written for car 0 or race 0 by mistake fails the check. Buying a car writes two keys: its
// unlock and the vehicle number.
const Kind kKinds[] = {
    {"car", 2000, [](Economy& e) { return e.buyCar(2); }, {"Car Unlocked2", "Vehicle Number"},
     [](const Purchases& s) { return bool(s.cars.carUnlocked[2]); }},
    {"colour", 300, [](Economy& e) { return e.buyColour(ColourPart::Glass, 1, {0.1f, 0.2f, 0.3f, 0.4f}); },
     {keys::colour(ColourChannel::RedGlass, 1), keys::colour(ColourChannel::GreenGlass, 1),
      keys::colour(ColourChannel::BlueGlass, 1), keys::colour(ColourChannel::AlphaGlass, 1)},
     [](const Purchases& s) {
       // Exact float comparison works because the values are only stored, not calculated with.
       // Four different values also catch two channels being swapped.
       return s.prefs.redGlassValues[1] == 0.1f && s.prefs.greenGlassValues[1] == 0.2f &&
              s.prefs.blueGlassValues[1] == 0.3f && s.prefs.alphaGlassValues[1] == 0.4f;
     }},
    {"upgrade", 530, [](Economy& e) { return e.buyUpgrade(Upgrade::BrakePower, 1); },
     {"CarBrakeLevel1"}, [](const Purchases& s) { return s.cars.brakeTorqueLevel[1] == 1; }},
    {"race unlock", 1500, [](Economy& e) { return e.unlockRace(1); }, {keys::raceLock("Second")},
     [](const Purchases& s) { return !s.races.raceLocked[1]; }},
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Kind.
// Without it a failing parameter is printed as raw bytes.
void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

// Adds the parameter to the plain fixture, so the TEST_F tests can go on using Purchases without
// one.
struct PurchaseKinds : Purchases, ::testing::WithParamInterface<Kind> {};

// A crash can come between any two writes: every state the store file passes through has the
// money and the item together, or neither.
TEST_P(PurchaseKinds, ReachesTheStoreAsOneTransaction) {
  const Kind& k = GetParam();
  store->setInt(keys::kCurrency, 4000);
  // One snapshot of all entries per commit; the number of snapshots is what the test checks.
  std::vector<std::vector<ProgressStore::Entry>> states;
  // Attached after the balance is set, so that write is not counted as part of the purchase.
  store->setCommitListener([&](const ProgressStore& s) { states.push_back(s.entries()); });
  Economy shop = economy();
  const Purchase p = k.buy(shop);
  // The listener holds a reference to the local list of states, which is gone before the fixture's
  // store is, so it must be detached here.
  store->setCommitListener({});
  ASSERT_TRUE(p.bought()) << p.message;
  EXPECT_EQ(p.price, k.price);
  EXPECT_EQ(p.money, 4000 - k.price);
  // A single commit leaves no moment with the money gone and the item missing. Two commits would
  // mean the file once held one without the other.
  ASSERT_EQ(states.size(), 1u) << "the purchase reached the file in " << states.size() << " commits";
  EXPECT_EQ(store->getInt(keys::kCurrency), 4000 - k.price);
  for (const std::string& key : k.itemKeys) EXPECT_TRUE(store->hasKey(key)) << key;
  EXPECT_TRUE(k.recordsShowIt(*this));
}

// The price is checked by the purchase itself, not by whichever dialog was open: one short of
// it buys nothing and writes nothing; exactly the price leaves 0.
TEST_P(PurchaseKinds, ChecksThePriceAgainstTheMoney) {
  const Kind& k = GetParam();
  // One short: 1999 for the car, 299 for the colour.
  store->setInt(keys::kCurrency, k.price - 1);
  // Taken after the balance is written, so any difference later comes from the refused purchase.
  const std::vector<ProgressStore::Entry> before = store->entries();
  Economy shop = economy();
  const Purchase refused = k.buy(shop);
  EXPECT_EQ(refused.outcome, Purchase::Outcome::NotEnoughMoney);
  EXPECT_EQ(refused.money, k.price - 1);
  EXPECT_NE(refused.message.find("Not enough money"), std::string::npos) << refused.message;
  EXPECT_EQ(store->entries(), before);
  EXPECT_FALSE(k.recordsShowIt(*this));

  // The balance changes behind the back of an existing Economy. The next purchase has to read it
  // from the store again; a cached balance would refuse it.
  store->setInt(keys::kCurrency, k.price);
  EXPECT_TRUE(k.buy(shop).bought());
  // The default of -1 tells a stored 0 from a missing key.
  EXPECT_EQ(store->getInt(keys::kCurrency, -1), 0);
}

// Runs both parameterised tests for each row, so a new kind of purchase only needs a row in
// kKinds.
INSTANTIATE_TEST_SUITE_P(Economy, PurchaseKinds, ::testing::ValuesIn(kKinds), NameByText{});

// The 5000 starting money covers every item here, so none of these refusals can be about money.
TEST_F(Purchases, WhatIsOwnedOrAtTheTopIsNotSoldAgain) {
  struct Case {
    const char* name;
    std::function<Purchase(Economy&)> buy;
    Purchase::Outcome outcome;
  };
  // Buying Acceleration raises torqueLevel, so this puts car 0 at the top for the "top level" row.
  cars.torqueLevel[0] = Economy::kMaxUpgradeLevel;
  const Case cases[] = {
      {"owned car", [](Economy& e) { return e.buyCar(0); }, Purchase::Outcome::AlreadyOwned},
      {"open race", [](Economy& e) { return e.unlockRace(0); }, Purchase::Outcome::AlreadyOwned},
      {"top level", [](Economy& e) { return e.buyUpgrade(Upgrade::Acceleration, 0); },
       Purchase::Outcome::AtTopLevel},
      {"car past the list", [](Economy& e) { return e.buyCar(3); }, Purchase::Outcome::NoSuchItem},
      {"negative car", [](Economy& e) { return e.buyColour(ColourPart::Paint, -1, {}); },
       Purchase::Outcome::NoSuchItem},
      {"race past the list", [](Economy& e) { return e.unlockRace(2); }, Purchase::Outcome::NoSuchItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Economy shop = economy();
    const Purchase p = c.buy(shop);
    EXPECT_EQ(p.outcome, c.outcome);
    EXPECT_FALSE(p.message.empty());
    EXPECT_EQ(p.money, 5000);
    // The starting balance must not be saved by a refusal either, hence a completely empty store.
    EXPECT_TRUE(store->entries().empty());
  }
  EXPECT_EQ(cars.torqueLevel[0], Economy::kMaxUpgradeLevel);
}

// The garage opens its dialogs on a quote: it must say what buying would say, and write nothing.
TEST_F(Purchases, AQuoteComesToWhatBuyingWouldAndWritesNothing) {
  struct Case {
    const char* name;
    int32_t money;
    // Takes a const Economy, so a quote that needed to change the economy object would not
    // compile.
    std::function<Purchase(const Economy&)> quote;
    std::function<Purchase(Economy&)> buy;
    Purchase::Outcome outcome;
  };
  cars.torqueLevel[0] = Economy::kMaxUpgradeLevel;
  // The rows sit on both sides of the price: 1000 and 999 for car 1, 1500 and 1499 for the race.
  // The top-level row has no money at all, which fixes the order of the checks: the level is
  // looked at before the balance.
  const Case cases[] = {
      {"car", 1000, [](const Economy& e) { return e.quoteCar(1); }, [](Economy& e) { return e.buyCar(1); },
       Purchase::Outcome::Bought},
      {"car too dear", 999, [](const Economy& e) { return e.quoteCar(1); }, [](Economy& e) { return e.buyCar(1); },
       Purchase::Outcome::NotEnoughMoney},
      {"owned car", 5000, [](const Economy& e) { return e.quoteCar(0); }, [](Economy& e) { return e.buyCar(0); },
       Purchase::Outcome::AlreadyOwned},
      {"rim colour", 500, [](const Economy& e) { return e.quoteColour(ColourPart::Rim, 1); },
       [](Economy& e) { return e.buyColour(ColourPart::Rim, 1, {}); }, Purchase::Outcome::Bought},
      {"paint with nothing", 0, [](const Economy& e) { return e.quoteColour(ColourPart::Paint, 0); },
       [](Economy& e) { return e.buyColour(ColourPart::Paint, 0, {}); }, Purchase::Outcome::NotEnoughMoney},
      {"colour of no car", 5000, [](const Economy& e) { return e.quoteColour(ColourPart::Glass, 3); },
       [](Economy& e) { return e.buyColour(ColourPart::Glass, 3, {}); }, Purchase::Outcome::NoSuchItem},
      {"upgrade too dear", 509, [](const Economy& e) { return e.quoteUpgrade(Upgrade::TopSpeed, 0); },
       [](Economy& e) { return e.buyUpgrade(Upgrade::TopSpeed, 0); }, Purchase::Outcome::NotEnoughMoney},
      {"upgrade at the top, too dear as well", 0,
       [](const Economy& e) { return e.quoteUpgrade(Upgrade::Acceleration, 0); },
       [](Economy& e) { return e.buyUpgrade(Upgrade::Acceleration, 0); }, Purchase::Outcome::AtTopLevel},
      {"race unlock", 1500, [](const Economy& e) { return e.quoteRaceUnlock(1); },
       [](Economy& e) { return e.unlockRace(1); }, Purchase::Outcome::Bought},
      {"race unlock too dear", 1499, [](const Economy& e) { return e.quoteRaceUnlock(1); },
       [](Economy& e) { return e.unlockRace(1); }, Purchase::Outcome::NotEnoughMoney},
      {"open race", 5000, [](const Economy& e) { return e.quoteRaceUnlock(0); },
       [](Economy& e) { return e.unlockRace(0); }, Purchase::Outcome::AlreadyOwned},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    store->deleteAll();
    store->setInt(keys::kCurrency, c.money);
    // The "car" and "race unlock" rows really buy, so these lists are put back for each row.
    // Upgrade levels need no reset because no row succeeds in buying one.
    cars.carUnlocked = {true, false, false};
    races.raceLocked = {false, true};
    Economy shop = economy();
    const auto before = store->entries();
    const Purchase quote = c.quote(shop);
    EXPECT_EQ(quote.outcome, c.outcome);
    EXPECT_EQ(quote.money, c.money);
    EXPECT_EQ(store->entries(), before);
    // Car 1 and race 1 are still locked at this point in every row, as only the quote has run.
    EXPECT_FALSE(cars.carUnlocked[1]);
    EXPECT_TRUE(races.raceLocked[1]);
    const Purchase bought = c.buy(shop);
    EXPECT_EQ(bought.outcome, quote.outcome);
    EXPECT_EQ(bought.price, quote.price);
    // Comparing the text as well means the dialog cannot promise something the purchase then words
    // differently.
    EXPECT_EQ(bought.message, quote.message);
  }
}

// Subtracting a price of -100 would raise the balance from 5000 to 5100.
TEST_F(Purchases, ANegativePriceIsRefusedInsteadOfPaidOut) {
  cars.paintPrice = -100;
  Economy shop = economy();
  EXPECT_EQ(shop.buyColour(ColourPart::Paint, 0, {}).outcome, Purchase::Outcome::NoSuchItem);
  EXPECT_TRUE(store->entries().empty());
}

// Each upgrade raises its own level and no other, at its own price.
TEST_F(Purchases, EachUpgradeRaisesItsOwnLevel) {
  store->setInt(keys::kCurrency, 10000);
  Economy shop = economy();
  int32_t money = 10000;
  // Upgrade number u is bought u + 1 times, giving levels 1 to 5. As all five differ, an upgrade
  // that raises another one's level is caught. The checks below depend on the order of
  // kAllUpgrades.
  for (size_t u = 0; u < kAllUpgrades.size(); ++u) {
    for (size_t n = 0; n <= u; ++n) {
      const Purchase p = shop.buyUpgrade(kAllUpgrades[u], 2);
      ASSERT_TRUE(p.bought()) << p.message;
      money -= shop.upgradePrice(kAllUpgrades[u]);
    }
  }
  EXPECT_EQ(cars.topSpeedLevel[2], 1);
  EXPECT_EQ(cars.torqueLevel[2], 2);
  EXPECT_EQ(cars.brakeTorqueLevel[2], 3);
  EXPECT_EQ(cars.tireTractionLevel[2], 4);
  EXPECT_EQ(cars.steerSensitivityLevel[2], 5);
  EXPECT_EQ(store->getInt("CarTopSpeedLevel2"), 1);
  EXPECT_EQ(store->getInt("CarTorqueLevel2"), 2);
  EXPECT_EQ(store->getInt("CarBrakeLevel2"), 3);
  EXPECT_EQ(store->getInt("CarTireTractionLevel2"), 4);
  EXPECT_EQ(store->getInt("CarSteerSensitivityLevel2"), 5);
  EXPECT_EQ(shop.money(), money);
  // The sum comes to 8050 and leaves 1950. Written out from the fixture's prices, it also checks
  // upgradePrice(), which the running total takes on trust.
  EXPECT_EQ(money, 10000 - (510 + 2 * 520 + 3 * 530 + 4 * 540 + 5 * 550));
}

}  // namespace
}  // namespace racer::test
