// Garage start-up (store restore, version reset) and the showroom: browsing,
// buying cars, the speed label and the return to the main menu.
#include <gtest/gtest.h>

#include "garage_world.h"
#include "platform/ui/number_format.h"
#include "vehicle/car_controller.h"

namespace racer::test {
namespace {

using Showroom = GarageWorld;

// Checks what the garage restores from the store at its start, what it shows while the player
// browses, and which keys browsing and buying write back. Tests fill the store first and then call
// start(); a version other than the current one makes that start wipe the store. To start a second
// time in one test, the scene is set to null first, while the store carries over unless it is
// cleared. The shown car, its model, its labels and the data's current vehicle have to move
// together, but the stored car changes only for a car the player owns.
TEST_F(Showroom, EmptyStoreStartsANewPlayer) {
  start();
  EXPECT_EQ(gm->money(), 5000);
  EXPECT_EQ(text(ui().currencyText), "5,000");
  EXPECT_EQ(gm->shownCar(), 0);
  EXPECT_EQ(gm->selectedRace(), 0);
  EXPECT_EQ(shownModels(), 1);
  EXPECT_TRUE(model(0).activeSelf());
  EXPECT_EQ(text(ui().carNameText), "Car0");
  EXPECT_EQ(text(ui().raceNameText), "Track0");
  for (int car = 0; car < cars->numberOfCars; ++car) {
    SCOPED_TRACE(car);
    EXPECT_EQ(cars->topSpeedLevel[car] + cars->torqueLevel[car] + cars->brakeTorqueLevel[car] +
                  cars->tireTractionLevel[car] + cars->steerSensitivityLevel[car], 0);
    // White paint, brakes and rims with alpha 0, half-transparent white tint, no glow.
    EXPECT_EQ(cars->carMaterial[car]->color(), Color(1, 1, 1, 0));
    EXPECT_EQ(cars->brakeMaterial[car]->color(), Color(1, 1, 1, 0));
    EXPECT_EQ(cars->rimMaterial[car]->color(), Color(1, 1, 1, 0));
    EXPECT_EQ(cars->glassMaterial[car]->color(), Color(1, 1, 1, 0.5f));
    EXPECT_EQ(gm->sceneCarGlowLight[car]->startColor, Color(0, 0, 0, 0.1f));
    EXPECT_EQ(raceCarGlow[car]->startColor, Color(0, 0, 0, 0.1f));
    EXPECT_FLOAT_EQ(prefs->alphaGlassValues[car], 0.5f);
    EXPECT_FLOAT_EQ(prefs->redGlowValues[car], 0.0f);
  }
  // Races from 1 up are locked whatever was authored; race 0 keeps its flag.
  EXPECT_FALSE(races->raceLocked[0]);
  for (int r = 1; r < races->numberOfRaces; ++r) EXPECT_TRUE(races->raceLocked[r]);

  // The start writes only its bookkeeping keys, no progress.
  std::vector<std::string> written;
  for (const auto& e : store.entries()) written.push_back(e.key);
  // The whole list is compared, so any further key written by a start fails here. The 5000 is a
  // default that is not saved, and race 0 gets no name key.
  EXPECT_EQ(written, (std::vector<std::string>{"AutoUnlockNextRace", "CURRENTVERSION", "NumberOfRaces",
                                               "RaceName1", "RaceName2", "RaceName3"}));
  EXPECT_EQ(store.getString("CURRENTVERSION"), "1.04");
  EXPECT_EQ(store.getString("AutoUnlockNextRace"), "TRUE");
  EXPECT_EQ(store.getString("RaceName2"), "Track2");
}

TEST_F(Showroom, VersionResetWipesEverythingButTheCurrentVersionKeepsIt) {
  // The version is compared exactly: "1.04 " with a trailing space is a different version and
  // wipes the store.
  struct Case {
    const char* version;
    bool wiped;
  } cases[] = {{"1.03", true}, {"", true}, {"1.04 ", true}, {"1.04", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    store.deleteAll();
    // The empty case leaves the key out altogether, like a store that has never held a version.
    if (*c.version) store.setString("CURRENTVERSION", c.version);
    store.setInt("Currency", 77);
    store.setString("Audio", "OFF");
    store.setInt("Quality", 2);
    scene = nullptr;
    start();
    EXPECT_EQ(store.getString("CURRENTVERSION"), "1.04");
    EXPECT_EQ(store.hasKey("Audio"), !c.wiped);
    EXPECT_EQ(store.hasKey("Quality"), !c.wiped);
    // Money tells the two paths apart: 77 survives, while a wiped store falls back to 5000.
    EXPECT_EQ(gm->money(), c.wiped ? 5000 : 77);
  }
}

TEST_F(Showroom, RestoresSavedProgressUnclamped) {
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Currency", 1234);
  store.setInt("Vehicle Number", 2);
  store.setInt("Car Unlocked2", 1);
  store.setInt("CarTopSpeedLevel2", 12);  // out of range: used as it is
  store.setInt("Race Number", 1);
  store.setInt("Race 1 Laps", 4);
  // The lock is stored under the race's name, here RaceLockTrack1, while the lap count uses its
  // number.
  store.setString("RaceLock" + std::string("Track1"), "UNLOCKED");
  store.setFloat("RedGlow2", 0.5f);
  store.setFloat("Green2", 0.2f);
  start();
  EXPECT_EQ(gm->money(), 1234);
  EXPECT_EQ(gm->shownCar(), 2);
  EXPECT_TRUE(model(2).activeSelf());
  EXPECT_EQ(shownModels(), 1);
  EXPECT_TRUE(cars->carUnlocked[2]);
  EXPECT_FALSE(cars->carUnlocked[1]);
  EXPECT_EQ(cars->topSpeedLevel[2], 12);
  // The button is hidden for levels beyond the top as well, not just at 9.
  EXPECT_FALSE(active(ui().upgradeTopSpeedButton));
  EXPECT_FLOAT_EQ(ui().topSpeedSlider->value(), 9.0f);  // the bar shows at most its range
  EXPECT_EQ(races->raceLaps[1], 4);
  EXPECT_FALSE(races->raceLocked[1]);
  EXPECT_TRUE(races->raceLocked[2]);
  EXPECT_EQ(text(ui().lapText), "Laps\n4");
  // Channels are restored one by one. Only green was stored, so red and blue keep the default of
  // 1.
  EXPECT_EQ(cars->carMaterial[2]->color(), Color(1, 0.2f, 1, 0));
  EXPECT_EQ(raceCarGlow[2]->startColor, Color(0.5f, 0, 0, 0.1f));
  EXPECT_TRUE(gm->raceImage[1]->activeSelf());
  EXPECT_FALSE(gm->raceImage[0]->activeSelf());
}

// A colour is looked up in three steps: the stored value, then the factory colour, then the plain
// default of the channel.
TEST_F(Showroom, ANewSaveShowsEveryCarInItsFactoryColours) {
  makeData(3);
  // Car 0 red with gold callipers, car 1 blue; car 2 has no factory entry (the list is short).
  for (ColourChannel ch : kAllColourChannels) colourValues(*prefs, ch).assign(2, 0.5f);
  prefs->redValues = {0.9f, 0.1f};
  prefs->greenValues = {0.1f, 0.2f};
  prefs->blueValues = {0.1f, 0.8f};
  prefs->redBrakeValues = {1.0f, 0.5f};
  prefs->greenBrakeValues = {0.8f, 0.5f};
  prefs->blueBrakeValues = {0.0f, 0.5f};
  // The factory colours are taken while the lists hold two cars. The order matters: after the
  // resize below, car 2 would get 0.25 as its factory colour instead of having none.
  prefs->keepAsFactoryColours();
  for (ColourChannel ch : kAllColourChannels) colourValues(*prefs, ch).resize(3, 0.25f);
  store.setString("CURRENTVERSION", "1.04");
  store.setFloat("Blue1", 0.3f);  // bought paint wins over the factory colour
  start();
  EXPECT_EQ(cars->carMaterial[0]->color(), Color(0.9f, 0.1f, 0.1f, 0));
  EXPECT_EQ(cars->brakeMaterial[0]->color(), Color(1.0f, 0.8f, 0.0f, 0));
  // Only blue was bought, so 0.3 replaces the factory 0.8, while red and green stay at the factory
  // 0.1 and 0.2.
  EXPECT_EQ(cars->carMaterial[1]->color(), Color(0.1f, 0.2f, 0.3f, 0));
  EXPECT_EQ(cars->carMaterial[2]->color(), Color(1, 1, 1, 0));  // the plain defaults
  // The neon lists were not changed after being filled with 0.5, so that is car 1's factory neon.
  EXPECT_EQ(raceCarGlow[1]->startColor, Color(0.5f, 0.5f, 0.5f, 0.1f));
  // The run's colours change; the factory colours stay for the next restore.
  prefs->redValues[0] = 0.0f;
  EXPECT_FLOAT_EQ(prefs->factoryValue(ColourChannel::Red, 0), 0.9f);
  // An index past the end of the factory list gives the channel's default: 0.5 for the tint's
  // alpha and 0 for neon, even for a car 7 that does not exist.
  EXPECT_FLOAT_EQ(prefs->factoryValue(ColourChannel::AlphaGlass, 2), 0.5f);
  EXPECT_FLOAT_EQ(prefs->factoryValue(ColourChannel::RedGlow, 7), 0.0f);
}

// The number is the base plus level times bonus, so level 9 gives 150 + 9 * 5 = 195. The unit
// changes only the suffix; nothing is converted.
TEST_F(Showroom, SpeedLabelAddsTheLevelBonusInTheCarsOwnUnit) {
  start();
  CarController& drive = *cars->vehicles[0]->root().getComponent<CarController>();
  // Car 0: 150 base + 5 per level, in miles or kilometres per hour.
  struct Case {
    int level;
    SpeedType unit;
    const char* label;
  } cases[] = {{0, SpeedType::Mph, "150 MPH"}, {2, SpeedType::Mph, "160 MPH"},
               {9, SpeedType::Mph, "195 MPH"}, {0, SpeedType::Kph, "150 KPH"},
               {9, SpeedType::Kph, "195 KPH"}};
  for (const Case& c : cases) {
    cars->topSpeedLevel[0] = c.level;
    drive.speedType = c.unit;
    // Level and unit are written straight into the data, so the label has to be refreshed by hand.
    gm->updateCar();
    EXPECT_EQ(text(ui().carSpeedText), c.label);
  }
  drive.speedType = SpeedType::Mph;
  drive.levelBonusTopSpeed = 2.5f;
  cars->topSpeedLevel[0] = 1;
  gm->updateCar();
  // 150 + 1 * 2.5 keeps its decimal, while whole speeds are shown without one.
  EXPECT_EQ(text(ui().carSpeedText), "152.5 MPH");
}

TEST_F(Showroom, BrowsingWrapsBothWays) {
  // With one car, both directions stay on car 0. With four, next from 3 gives 0 and previous from
  // 0 gives 3.
  struct Case {
    int carCount;
    bool next;
    int from, to;
  } cases[] = {{1, true, 0, 0}, {1, false, 0, 0}, {4, true, 0, 1}, {4, true, 3, 0},
               {4, false, 0, 3}, {4, false, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.carCount << (c.next ? " next from " : " previous from ") << c.from);
    races = nullptr;
    makeData(c.carCount);
    scene = nullptr;
    store.deleteAll();
    start();
    while (gm->shownCar() != c.from) gm->nextCar();
    c.next ? gm->nextCar() : gm->previousCar();
    EXPECT_EQ(gm->shownCar(), c.to);
    // The current vehicle follows the car on show even if it is not owned, as with car 1 on this
    // empty store.
    EXPECT_EQ(cars->currentVehicleNumber, c.to);
    EXPECT_TRUE(model(c.to).activeSelf());
    EXPECT_EQ(shownModels(), 1);
    EXPECT_EQ(text(ui().carNameText), "Car" + std::to_string(c.to));
  }
}

TEST_F(Showroom, BrowsingShowsThePriceOfCarsNotOwnedAndStoresOwnedOnes) {
  start();
  gm->nextCar();  // car 1, not owned
  EXPECT_TRUE(active(ui().priceUi));
  EXPECT_TRUE(active(ui().buyCarButton));
  EXPECT_FALSE(active(ui().unlockedVehicleOptions));
  EXPECT_EQ(text(ui().selectCarText), "$1,000");
  // Looking at a car that is not owned must not store it as the player's choice; going back to the
  // owned car 0 does write the key.
  EXPECT_FALSE(store.hasKey("Vehicle Number"));
  gm->previousCar();  // car 0, owned
  EXPECT_FALSE(active(ui().priceUi));
  EXPECT_FALSE(active(ui().buyCarButton));
  EXPECT_TRUE(active(ui().unlockedVehicleOptions));
  EXPECT_EQ(store.getInt("Vehicle Number", -1), 0);
}

TEST_F(Showroom, BuyingCarThreeWritesItsKeys) {
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Currency", 3000);  // exactly the price of car 3
  start();
  // Going back from car 0 wraps round to the last of the four cars.
  gm->previousCar();  // car 3
  gm->askCarPurchase();
  EXPECT_EQ(text(ui().buyCarText), "Buy Car3\nfor\n$3,000");
  EXPECT_TRUE(active(ui().carConfirmWindow));
  gm->buyCar();
  EXPECT_FALSE(active(ui().carConfirmWindow));
  EXPECT_EQ(store.getInt("Car Unlocked3"), 1);
  EXPECT_EQ(store.getInt("Currency", -1), 0);
  // The purchase also stores the new car as the chosen one, without any further browsing.
  EXPECT_EQ(store.getInt("Vehicle Number"), 3);
  EXPECT_TRUE(cars->carUnlocked[3]);
  EXPECT_EQ(text(ui().currencyText), "0");
  EXPECT_FALSE(active(ui().priceUi));
  EXPECT_TRUE(active(ui().unlockedVehicleOptions));
}

TEST_F(Showroom, TooLittleMoneyKeepsTheDialogClosed) {
  start();
  gm->previousCar();  // car 3 costs 3000
  gm->askCarPurchase();
  EXPECT_TRUE(active(ui().carConfirmWindow));
  gm->declinePurchase();
  EXPECT_FALSE(active(ui().carConfirmWindow));
  // One less than the price of 3000, so the dialog must stay closed, although its text is still
  // filled in.
  store.setInt("Currency", 2999);
  scene = nullptr;
  start();
  gm->previousCar();
  gm->askCarPurchase();
  EXPECT_FALSE(active(ui().carConfirmWindow));
  EXPECT_EQ(text(ui().buyCarText), "Buy Car3\nfor\n$3,000");
}

TEST_F(Showroom, MainMenuOnACarNotOwnedShowsCarZeroButKeepsTheStoredCar) {
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Car Unlocked1", 1);
  store.setInt("Vehicle Number", 1);
  start();
  // play() switches between the menu and the showroom, so the menu has to be showing for the first
  // call to lead into the showroom.
  ui().mainMenuWindow->setActive(true);
  gm->play();  // into the showroom
  EXPECT_FALSE(active(ui().mainMenuWindow));
  EXPECT_TRUE(active(ui().garageUi));
  gm->nextCar();  // car 2, not owned
  gm->play();     // back to the main menu
  EXPECT_TRUE(active(ui().mainMenuWindow));
  EXPECT_FALSE(active(ui().garageUi));
  EXPECT_EQ(gm->shownCar(), 0);
  EXPECT_EQ(cars->currentVehicleNumber, 0);
  EXPECT_TRUE(model(0).activeSelf());
  EXPECT_EQ(shownModels(), 1);
  EXPECT_EQ(text(ui().carNameText), "Car0");
  // Falling back to car 0 is for display only: the stored choice is still car 1, the last owned
  // car shown.
  EXPECT_EQ(store.getInt("Vehicle Number"), 1);
  EXPECT_FALSE(active(ui().priceUi));
  EXPECT_TRUE(active(ui().unlockedVehicleOptions));

  // On an owned car the menu keeps it.
  gm->play();
  gm->nextCar();  // car 1, owned
  gm->play();
  EXPECT_EQ(gm->shownCar(), 1);
}

}  // namespace
}  // namespace racer::test
