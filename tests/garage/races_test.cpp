// The race picker: browsing, laps and racers, rewards, unlocks and the start.
#include <gtest/gtest.h>

#include "garage_world.h"

namespace racer::test {
namespace {

using Races = GarageWorld;

// Counts run from 1 to the limit and wrap at both ends; makeData() sets the limits to 5 laps and 6
// racers. Values outside the range are pulled back in: 7 laps going up becomes 1, and 0 going down
// becomes 5.
TEST_F(Races, LapAndRacerCountsCycleWithinTheirLimits) {
  struct Case {
    const char* name;
    // Pointers to members let one loop press different buttons and look at different lists.
    void (GarageManager::*handler)();
    std::vector<int32_t> RaceData::*value;
    int from, to;
  } cases[] = {
      {"laps up", &GarageManager::increaseLaps, &RaceData::raceLaps, 4, 5},
      {"laps up from the limit", &GarageManager::increaseLaps, &RaceData::raceLaps, 5, 1},
      {"laps up from above the limit", &GarageManager::increaseLaps, &RaceData::raceLaps, 7, 1},
      {"laps down", &GarageManager::decreaseLaps, &RaceData::raceLaps, 2, 1},
      {"laps down from 1", &GarageManager::decreaseLaps, &RaceData::raceLaps, 1, 5},
      {"laps down from 0", &GarageManager::decreaseLaps, &RaceData::raceLaps, 0, 5},
      {"racers up from the limit", &GarageManager::increaseRacers, &RaceData::numberOfRacers, 6, 1},
      {"racers up", &GarageManager::increaseRacers, &RaceData::numberOfRacers, 1, 2},
      {"racers down from 1", &GarageManager::decreaseRacers, &RaceData::numberOfRacers, 1, 6},
  };
  start();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    (races->*c.value)[0] = c.from;
    (gm->*c.handler)();
    EXPECT_EQ((races->*c.value)[0], c.to);
  }
  // Laps are stored and labelled; racers only live in memory.
  races->raceLaps[0] = 2;
  gm->increaseLaps();
  EXPECT_EQ(store.getInt("Race 0 Laps"), 3);
  EXPECT_EQ(text(ui().lapText), "Laps\n3");
  races->numberOfRacers[0] = 2;
  gm->increaseRacers();
  EXPECT_EQ(text(ui().numberOfRacersText), "Racers\n3");
  EXPECT_FALSE(store.hasKey("Number Of Racers0"));
}

// A reward is prize times laps times racers. With one racer the first prize is 100 × 3 × 1 = 300.
// The label shows $0 for the places nobody can reach, yet the store still receives 150 and 75 for
// them.
TEST_F(Races, RewardLinesShowOnlyReachablePlacesButAllAreHandedOver) {
  struct Case {
    int racers;
    const char* label;
    int reward2, reward3;
  } cases[] = {
      {1, "\n$300\n$0\n$0", 150, 75},
      {2, "\n$600\n$300\n$0", 300, 150},
      {4, "\n$1,200\n$600\n$300", 600, 300},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.racers);
    // Empties the store so that rewards and settings saved by the previous case cannot satisfy
    // this one.
    store.deleteAll();
    scene = nullptr;
    start();
    // 3 laps; prizes 100 / 50 / 25 per lap and racer.
    races->numberOfRacers[0] = c.racers + 1;
    // The count is set one too high and stepped down through the handler, because writing the
    // record directly does not redraw the label. For four racers it goes from 5 to 4.
    gm->decreaseRacers();
    EXPECT_EQ(text(ui().rewardText), c.label);
    gm->startRace();
    EXPECT_EQ(store.getInt("Race Reward1"), 300 * c.racers);
    EXPECT_EQ(store.getInt("Race Reward2"), c.reward2);
    EXPECT_EQ(store.getInt("Race Reward3"), c.reward3);
  }
}

TEST_F(Races, StartingARaceHandsItOverAndLoadsItsScene) {
  // Eleven races give an index with two digits, which shows how number and name are joined in the
  // scene name.
  makeData(2, 11);
  start();
  // Done after start(), since start-up sets the locks again from the store.
  races->raceLocked[10] = false;
  // Going back from race 0 wraps to the last one.
  gm->previousRace();  // race 10
  ASSERT_EQ(gm->selectedRace(), 10);
  races->raceLaps[10] = 2;
  gm->startRace();
  // The race number followed by the race name: "10" and "Track10".
  EXPECT_EQ(gm->sceneToLoad(), "10Track10");
  EXPECT_EQ(store.getInt("Race Number"), 10);
  EXPECT_EQ(store.getString("Game Mode"), "SINGLE PLAYER");
  EXPECT_TRUE(active(ui().loadingWindow));
  EXPECT_EQ(store.getInt("Race Reward1"), 2 * 100 * 4);
}

TEST_F(Races, ALockedRaceDoesNotStart) {
  start();
  gm->nextRace();  // race 1, locked
  // The builder creates the window active; it is closed here so that the check below can notice it
  // opening.
  ui().loadingWindow->setActive(false);
  gm->startRace();
  EXPECT_FALSE(store.hasKey("Race Number"));
  EXPECT_FALSE(store.hasKey("Game Mode"));
  EXPECT_FALSE(active(ui().loadingWindow));
  EXPECT_EQ(gm->sceneToLoad(), "");
  EXPECT_EQ(soundObjects("Audio Clip: Menu Select"), 2);  // browse and start each sound
}

// previousRace() updates the lock icon and the texts but leaves raceDetails as it was. The panel
// hidden by a locked race therefore comes back only when nextRace() reaches an open one.
TEST_F(Races, BrowsingShowsLocksAndOnlyNextRaceTouchesTheDetailsPanel) {
  start();
  gm->nextRace();  // race 1: locked
  EXPECT_FALSE(active(ui().raceDetails));
  EXPECT_TRUE(active(ui().raceLockedIcon));
  EXPECT_EQ(text(ui().selectRaceText), "Locked");
  EXPECT_EQ(text(ui().unlockLevelButtonText), "Unlock\n$500");
  EXPECT_EQ(text(ui().unlockLevelText), "Unlock Track1\nfor\n$500");
  EXPECT_TRUE(gm->raceImage[1]->activeSelf());
  EXPECT_FALSE(gm->raceImage[0]->activeSelf());

  gm->previousRace();  // race 0: open, but the panel stays hidden
  EXPECT_EQ(gm->selectedRace(), 0);
  EXPECT_FALSE(active(ui().raceDetails));
  EXPECT_FALSE(active(ui().raceLockedIcon));
  EXPECT_TRUE(active(ui().raceDetailsWindow));
  EXPECT_EQ(text(ui().selectRaceText), "Select Race");

  // Wraps from race 0 to the last of the four.
  gm->previousRace();  // race 3: locked, still hidden
  races->raceLocked[0] = false;
  gm->nextRace();  // race 0 through nextRace: shown again
  EXPECT_TRUE(active(ui().raceDetails));

  // Wrapping both ways.
  gm->previousRace();
  EXPECT_EQ(gm->selectedRace(), 3);
  gm->nextRace();
  EXPECT_EQ(gm->selectedRace(), 0);
}

TEST_F(Races, UnlockingWithExactlyEnoughMoney) {
  store.setString("CURRENTVERSION", "1.04");
  // Saved values must be in the store before start(), which is when the garage reads them.
  store.setInt("Currency", 500);
  start();
  gm->nextRace();  // race 1 costs 500
  // Asking only opens the dialog, and only if the money suffices; the purchase itself happens in
  // buyRaceUnlock().
  gm->askRaceUnlock();
  ASSERT_TRUE(active(ui().unlockRaceConfirmWindow));
  gm->buyRaceUnlock();
  EXPECT_EQ(gm->money(), 0);
  EXPECT_EQ(store.getInt("Currency", -1), 0);
  EXPECT_EQ(store.getString("RaceLockTrack1"), "UNLOCKED");
  EXPECT_FALSE(races->raceLocked[1]);
  EXPECT_FALSE(active(ui().raceLockedIcon));
  EXPECT_FALSE(active(ui().unlockRaceConfirmWindow));
  EXPECT_EQ(text(ui().selectRaceText), "Select Race");
  EXPECT_EQ(text(ui().currencyText), "0");

  // Not enough for race 2: nothing opens.
  gm->nextRace();
  // Race 2 costs 1000 and the balance is 0.
  gm->askRaceUnlock();
  EXPECT_FALSE(active(ui().unlockRaceConfirmWindow));

  // The unlock survives a restart; renaming the race orphans it.
  scene = nullptr;
  start();
  EXPECT_FALSE(races->raceLocked[1]);
  // The key holds the race name, so the saved "RaceLockTrack1" no longer matches.
  races->raceNames[1] = "Renamed";
  scene = nullptr;
  start();
  // The record said unlocked just before this start, so start-up must have worked the lock out
  // from the store again.
  EXPECT_TRUE(races->raceLocked[1]);
}

TEST_F(Races, TheUnlockButtonShowsOnLockedRacesOnly) {
  store.setString("CURRENTVERSION", "1.04");
  store.setString("RaceLockTrack2", "UNLOCKED");
  store.setInt("Currency", 5000);
  start();
  EXPECT_FALSE(active(ui().unlockRaceButton));  // race 0, open
  // Race 2 was unlocked in the store above, so its button stays hidden between two locked
  // neighbours.
  const bool shows[] = {true, false, true, false};  // races 1, 2, 3, then 0 again
  for (bool show : shows) {
    gm->nextRace();
    EXPECT_EQ(active(ui().unlockRaceButton), show) << "race " << gm->selectedRace();
  }
  gm->previousRace();  // race 3, locked: bought here, the button goes at once
  EXPECT_TRUE(active(ui().unlockRaceButton));
  gm->askRaceUnlock();
  // Race 3 costs 1500 of the 5000. The button has to go without any browsing in between.
  gm->buyRaceUnlock();
  EXPECT_FALSE(races->raceLocked[3]);
  EXPECT_FALSE(active(ui().unlockRaceButton));
}

TEST_F(Races, PurchaseUnlockSwitchHidesTheUnlockButton) {
  // Called directly, because the switches sit on the manager and must be set before start-up reads
  // them.
  makeScene();
  gm->purchaseLevelUnlock = GarageManager::Switch::Off;
  gm->autoUnlockNextRace = GarageManager::Switch::Off;
  start();
  EXPECT_FALSE(active(ui().unlockRaceButton));
  gm->nextRace();  // locked, but unlocks are not for sale
  EXPECT_FALSE(active(ui().unlockRaceButton));
  // The other switch is passed on through the store, as text.
  EXPECT_EQ(store.getString("AutoUnlockNextRace"), "FALSE");
}

}  // namespace
}  // namespace racer::test
