// The race picker: browsing, laps and racers, rewards, unlocks and the start.
#include <gtest/gtest.h>

#include "garage_world.h"

namespace racer::test {
namespace {

using Races = GarageWorld;

TEST_F(Races, LapAndRacerCountsCycleWithinTheirLimits) {
  struct Case {
    const char* name;
    void (GarageManager::*handler)();
    std::vector<int32_t> RaceData::*value;
    int from, to;
  } cases[] = {
      {"laps up", &GarageManager::LapIncrease, &RaceData::raceLaps, 4, 5},
      {"laps up from the limit", &GarageManager::LapIncrease, &RaceData::raceLaps, 5, 1},
      {"laps up from above the limit", &GarageManager::LapIncrease, &RaceData::raceLaps, 7, 1},
      {"laps down", &GarageManager::LapDecrease, &RaceData::raceLaps, 2, 1},
      {"laps down from 1", &GarageManager::LapDecrease, &RaceData::raceLaps, 1, 5},
      {"laps down from 0", &GarageManager::LapDecrease, &RaceData::raceLaps, 0, 5},
      {"racers up from the limit", &GarageManager::NumberOfRacersIncrease,
       &RaceData::numberOfRacers, 6, 1},
      {"racers up", &GarageManager::NumberOfRacersIncrease, &RaceData::numberOfRacers, 1, 2},
      {"racers down from 1", &GarageManager::NumberOfRacersDecrease, &RaceData::numberOfRacers, 1,
       6},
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
  gm->LapIncrease();
  EXPECT_EQ(store.getInt("Race 0 Laps"), 3);
  EXPECT_EQ(text(ui().lapText), "Laps\n3");
  races->numberOfRacers[0] = 2;
  gm->NumberOfRacersIncrease();
  EXPECT_EQ(text(ui().numberOfRacersText), "Racers\n3");
  EXPECT_FALSE(store.hasKey("Number Of Racers0"));
}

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
    store.deleteAll();
    scene = nullptr;
    start();
    // 3 laps; prizes 100 / 50 / 25 per lap and racer.
    races->numberOfRacers[0] = c.racers + 1;
    gm->NumberOfRacersDecrease();
    EXPECT_EQ(text(ui().rewardText), c.label);
    gm->SelectRace();
    EXPECT_EQ(store.getInt("Race Reward1"), 300 * c.racers);
    EXPECT_EQ(store.getInt("Race Reward2"), c.reward2);
    EXPECT_EQ(store.getInt("Race Reward3"), c.reward3);
  }
}

TEST_F(Races, StartingARaceHandsItOverAndLoadsItsScene) {
  makeData(2, 11);
  start();
  races->raceLocked[10] = false;
  gm->PreviousRace();  // race 10
  ASSERT_EQ(gm->selectedRace(), 10);
  races->raceLaps[10] = 2;
  gm->SelectRace();
  EXPECT_EQ(gm->sceneToLoad(), "10Track10");
  EXPECT_EQ(store.getInt("Race Number"), 10);
  EXPECT_EQ(store.getString("Game Mode"), "SINGLE PLAYER");
  EXPECT_TRUE(active(ui().loadingWindow));
  EXPECT_EQ(store.getInt("Race Reward1"), 2 * 100 * 4);
}

TEST_F(Races, ALockedRaceDoesNotStart) {
  start();
  gm->NextRace();  // race 1, locked
  ui().loadingWindow->setActive(false);
  gm->SelectRace();
  EXPECT_FALSE(store.hasKey("Race Number"));
  EXPECT_FALSE(store.hasKey("Game Mode"));
  EXPECT_FALSE(active(ui().loadingWindow));
  EXPECT_EQ(gm->sceneToLoad(), "");
  EXPECT_EQ(soundObjects("Audio Clip: Menu Select"), 2);  // browse and start each sound
}

TEST_F(Races, BrowsingShowsLocksAndOnlyNextRaceTouchesTheDetailsPanel) {
  start();
  gm->NextRace();  // race 1: locked
  EXPECT_FALSE(active(ui().raceDetails));
  EXPECT_TRUE(active(ui().raceLockedIcon));
  EXPECT_EQ(text(ui().selectRaceText), "Locked");
  EXPECT_EQ(text(ui().unlockLevelButtonText), "Unlock\n$500");
  EXPECT_EQ(text(ui().unlockLevelText), "Unlock Track1\nfor\n$500");
  EXPECT_TRUE(gm->raceImage[1]->activeSelf());
  EXPECT_FALSE(gm->raceImage[0]->activeSelf());

  gm->PreviousRace();  // race 0: open, but the panel stays hidden
  EXPECT_EQ(gm->selectedRace(), 0);
  EXPECT_FALSE(active(ui().raceDetails));
  EXPECT_FALSE(active(ui().raceLockedIcon));
  EXPECT_TRUE(active(ui().raceDetailsWindow));
  EXPECT_EQ(text(ui().selectRaceText), "Select Race");

  gm->PreviousRace();  // race 3: locked, still hidden
  races->raceLocked[0] = false;
  gm->NextRace();  // race 0 through NextRace: shown again
  EXPECT_TRUE(active(ui().raceDetails));

  // Wrapping both ways.
  gm->PreviousRace();
  EXPECT_EQ(gm->selectedRace(), 3);
  gm->NextRace();
  EXPECT_EQ(gm->selectedRace(), 0);
}

TEST_F(Races, UnlockingWithExactlyEnoughMoney) {
  store.setString("CURRENTVERSION", "1.04");
  store.setInt("Currency", 500);
  start();
  gm->NextRace();  // race 1 costs 500
  gm->UnlockRaceButton();
  ASSERT_TRUE(active(ui().unlockRaceConfirmWindow));
  gm->AcceptPurchaseUnlockRace();
  EXPECT_EQ(gm->money(), 0);
  EXPECT_EQ(store.getInt("Currency", -1), 0);
  EXPECT_EQ(store.getString("RaceLockTrack1"), "UNLOCKED");
  EXPECT_FALSE(races->raceLocked[1]);
  EXPECT_FALSE(active(ui().raceLockedIcon));
  EXPECT_FALSE(active(ui().unlockRaceConfirmWindow));
  EXPECT_EQ(text(ui().selectRaceText), "Select Race");
  EXPECT_EQ(text(ui().currencyText), "0");

  // Not enough for race 2: nothing opens.
  gm->NextRace();
  gm->UnlockRaceButton();
  EXPECT_FALSE(active(ui().unlockRaceConfirmWindow));

  // The unlock survives a restart; renaming the race orphans it.
  scene = nullptr;
  start();
  EXPECT_FALSE(races->raceLocked[1]);
  races->raceNames[1] = "Renamed";
  scene = nullptr;
  start();
  EXPECT_TRUE(races->raceLocked[1]);
}

TEST_F(Races, PurchaseUnlockSwitchHidesTheUnlockButton) {
  makeScene();
  gm->purchaseLevelUnlock = GarageManager::Switch::Off;
  gm->autoUnlockNextRace = GarageManager::Switch::Off;
  start();
  EXPECT_FALSE(active(ui().unlockRaceButton));
  EXPECT_EQ(store.getString("AutoUnlockNextRace"), "FALSE");
}

}  // namespace
}  // namespace racer::test
