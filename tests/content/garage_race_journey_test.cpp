// The shipped garage and race scenes one after the other, as a player goes through them on an
// empty store: what the money, the race choice and the unlocks are after each scene.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/playable_vehicles.h"
#include "data/race_data.h"
#include "data/saved_keys.h"
#include "game/game_registry.h"
#include "garage/garage_manager.h"
#include "platform/core/log.h"
#include "platform/scene/scene.h"
#include "platform/startup/standard_engine.h"
#include "platform/store/progress_store.h"
#include "platform/ui/number_format.h"
#include "platform/ui/text.h"
#include "race/race_manager.h"

namespace racer {
namespace {

struct Journey : ::testing::Test {
  Journey() { registerGameTypes(); }
  StandardEngine engine{[] {
    Engine::Config c;
    c.inMemoryStore = true;
    c.assetRoot = RACER_ASSET_DIR;
    return c;
  }()};
  ProgressStore& store = engine.store();
  LogCapture quiet;  // the race's own lines

  template <class T>
  T& only() {
    std::vector<T*> found = engine.scene().findComponents<T>();
    EXPECT_EQ(found.size(), 1u);
    if (found.empty()) throw std::runtime_error("no such component in " + engine.activeSceneName());
    return *found.front();
  }
  RaceData& races() { return *engine.assets().get<RaceData>("RaceData"); }
  const PlayableVehicles& cars() { return *engine.assets().get<PlayableVehicles>("PlayableVehicles"); }

  GarageManager& garage() {
    if (!engine.hasScene()) {
      EXPECT_TRUE(engine.loadSceneNow("Garage").isOk());
    } else if (engine.activeSceneName() != "Garage") {
      engine.loadScene("Garage");
      engine.step();
    }
    engine.step();
    return only<GarageManager>();
  }
  /// The race the garage started (or a restart loaded), once its cars are released.
  RaceManager& releasedRace() {
    engine.step();  // the scene load
    RaceManager& race = only<RaceManager>();
    for (int frame = 0; frame < 500 && !race.countUp; ++frame) engine.step();
    EXPECT_TRUE(race.countUp) << "the cars were never released";
    return race;
  }
  /// The player finishes in `place` (1 or 2): opponent 1 finishes first when the player is to be
  /// second; the player is ahead of everyone else once all but its last checkpoint are passed.
  void finish(RaceManager& race, int place) {
    const int checkpoints = race.totalCheckpoints * races().raceLaps[size_t(race.raceData->raceNumber)];
    auto passAll = [&](int racer, int count) {
      RacerInfo& info = race.racerInfo[size_t(racer)];
      for (int k = 0; k < count; ++k) race.checkpointEntered(racer, info.checkpointsPassed + 1);
    };
    if (place == 2) passAll(1, checkpoints);
    passAll(0, checkpoints - 1);
    engine.step();  // a standings pass
    ASSERT_EQ(race.racerInfo[0].position, place);
    passAll(0, 1);
    ASSERT_TRUE(race.racerInfo[0].finishedRace);
    ASSERT_EQ(race.racerInfo[0].finalStanding, place);
  }
  std::string label(const char* name) {
    GameObject* object = engine.scene().findIncludingInactive(name);
    Text* text = object ? object->getComponent<Text>() : nullptr;
    EXPECT_NE(text, nullptr) << name;
    return text ? text->text : "";
  }
};

TEST_F(Journey, ANewPlayerWhoRacesFirstKeepsTheStartingMoneyAndGetsThePrize) {
  GarageManager& shop = garage();
  const int32_t start = cars().startingCurrency;
  ASSERT_GT(start, 0);
  EXPECT_EQ(shop.money(), start);
  EXPECT_FALSE(store.hasKey(keys::kCurrency));  // nothing bought: no money written yet
  shop.startRace();
  const int32_t second = store.getInt(keys::raceReward(2));
  ASSERT_GT(second, 0);

  finish(releasedRace(), 2);
  EXPECT_EQ(store.getInt(keys::kCurrency, -1), start + second);

  GarageManager& back = garage();
  EXPECT_EQ(back.money(), start + second);
  EXPECT_EQ(label("Currency Text"), formatN0(start + second));
}

/// The progress keys of the store (the garage's bookkeeping keys left out), as "key=value".
std::vector<std::string> progressKeys(const ProgressStore& store) {
  std::vector<std::string> out;
  for (const ProgressStore::Entry& e : store.entries()) {
    if (e.key == keys::kCurrentVersion || e.key == keys::kAutoUnlockNextRace ||
        e.key == keys::kNumberOfRaces || e.key.rfind("RaceName", 0) == 0 || e.key == keys::kGameMode)
      continue;
    std::string value = e.type == ProgressStore::Entry::Type::Int     ? std::to_string(e.i)
                        : e.type == ProgressStore::Entry::Type::Float ? "float"
                                                                      : e.s;
    out.push_back(e.key + "=" + value);
  }
  return out;
}

TEST_F(Journey, ARestartAfterAFinishThatUnlockedTheNextRaceReplaysTheRaceThatWasPlayed) {
  // Race 0 with one lap and six racers; race 1 keeps its own laps and racers (3 and 4).
  GarageManager& shop = garage();
  ASSERT_EQ(shop.selectedRace(), 0);
  while (races().raceLaps[0] != 1) shop.decreaseLaps();
  while (races().numberOfRacers[0] != 6) shop.increaseRacers();
  ASSERT_NE(races().raceLaps[1], 1);
  ASSERT_NE(races().numberOfRacers[1], 6);
  const int32_t money = shop.money();
  shop.startRace();
  const int32_t first = store.getInt(keys::raceReward(1)), second = store.getInt(keys::raceReward(2));

  RaceManager& won = releasedRace();
  EXPECT_EQ(won.racerCount(), 6);
  finish(won, 1);
  const std::string unlock1 = keys::raceLock(races().raceNames[1]);
  EXPECT_EQ(progressKeys(store),
            (std::vector<std::string>{"Best Time0=float", "Currency=" + std::to_string(money + first),
                                      "Race 0 Laps=1", "Race Number=1", "Race Reward1=" + std::to_string(first),
                                      "Race Reward2=" + std::to_string(second),
                                      "Race Reward3=" + std::to_string(store.getInt(keys::raceReward(3))),
                                      unlock1 + "=UNLOCKED"}));

  won.restartRace();
  RaceManager& again = releasedRace();
  EXPECT_EQ(engine.activeSceneName(), "0" + races().raceNames[0]);
  EXPECT_EQ(again.raceData->raceNumber, 0);
  EXPECT_EQ(again.racerCount(), 6);
  EXPECT_EQ(again.racerInfo.size(), 6u);
  EXPECT_EQ(races().raceLaps[0], 1);
  EXPECT_EQ(again.managerReference.playerLapText->text, "Lap     1 / 1");
  finish(again, 2);
  // Its own best time and unlock again; nothing of race 1's.
  EXPECT_EQ(progressKeys(store),
            (std::vector<std::string>{"Best Time0=float",
                                      "Currency=" + std::to_string(money + first + second),
                                      "Race 0 Laps=1", "Race Number=1", "Race Reward1=" + std::to_string(first),
                                      "Race Reward2=" + std::to_string(second),
                                      "Race Reward3=" + std::to_string(store.getInt(keys::raceReward(3))),
                                      unlock1 + "=UNLOCKED"}));
}

}  // namespace
}  // namespace racer
